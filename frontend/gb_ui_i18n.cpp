// The English-German catalogue and the label cache. The pairs are inserted in table order; a
// repeated key keeps its first German text.
#include "frontend/gb_ui_i18n.h"

#include <cstdio>
#include <cstring>
#include <map>
#include <mutex>
#include <string>

#include "host/data_files.h"
#include "host/host_paths.h"
#include "runtime/gb_atomic_file.h"

namespace {

// Texts are matched byte for byte, so a key must equal the text in the calling code, including
// spaces, case and punctuation. Where a key holds printf conversions, the German text has the same
// ones in the same order, as in "Slot %d: %s" and "Platz %d: %s"; a formatter given either text
// with the same arguments depends on that. A "##" tail is likewise the same on both sides. "Back"
// and "Cancel" stand here twice and give one entry each.
const GBUiTextPair kPairs[] = {
    {"(no matches)", "(keine Treffer)"},
    {"(restart needed)", "(Neustart nötig)"},
    {"(searching... peers appear within a few seconds)", "(suche... Mitspieler erscheinen in wenigen Sekunden)"},
    {"(turn on auto-discover to see peers)", "(automatische Suche einschalten, um Mitspieler zu sehen)"},
    {"99 coins", "99 Münzen"},
    {"99 lives", "99 Leben"},
    {"999 coins", "999 Münzen"},
    {"< Prev##cheat_page", "< Zurueck##cheat_page"},
    {"A / Jump", "A / Springen"},
    {"A/B swapped", "A/B vertauscht"},
    {"Accurate", "Genau"},
    {"Action", "Aktion"},
    {"Active Slot", "Aktiver Platz"},
    {"Active: %s", "Aktiv: %s"},
    {"Address", "Adresse"},
    {"Advanced", "Erweitert"},
    {"Amber", "Bernstein"},
    {"Amber (Phosphor)", "Bernstein (Phosphor)"},
    {"Android Back / Escape also opens or closes the menu.", "Android-Zurück / Escape öffnet oder schließt ebenfalls das Menü."},
    {"Apply", "Übernehmen"},
    {"Aspect", "Seitenverhältnis"},
    {"Aspect Fill", "Seitenverhältnis füllend"},
    {"Aspect Fit", "Seitenverhältnis einpassen"},
    {"Aspect ratio", "Bildformat"},
    {"Audio", "Ton"},
    {"Audio paused when speed is not 100%.", "Ton pausiert bei einem Tempo ungleich 100%."},
    {"Audio paused while Speed %% != 100.", "Ton pausiert, solange das Tempo nicht 100 %% betraegt."},
    {"AudioBuf: %u/%u, Underruns:%u", "Tonpuffer: %u/%u, Aussetzer:%u"},
    {"Auto", "Automatisch"},
    {"Auto-discover peers", "Mitspieler automatisch suchen"},
    {"Auto-rotate", "Automatisch drehen"},
    {"B / Run", "B / Rennen"},
    {"B&W", "S/W"},
    {"Back", "Zurück"},
    {"Back", "Zurück"},
    {"Backup failed. Nothing was imported.", "Sicherung fehlgeschlagen. Es wurde nichts importiert."},
    {"Battery saves (.sav) transfer normal game progress. Import restarts the game.", "Batteriespeicher (.sav) übertragen den normalen Spielfortschritt. Der Import startet das Spiel neu."},
    {"Before import, a checkpoint is saved in User Data / Save Backups.", "Vor dem Import wird ein Zwischenstand in User Data / Save Backups gespeichert."},
    {"Blue (Left)", "Blau (Links)"},
    {"Border", "Rahmen"},
    {"Borderless", "Randlos"},
    {"Broadcasts your nickname on UDP :8766. Off by default.", "Sendet deinen Spitznamen über UDP :8766. Standardmäßig aus."},
    {"Brown (Up)", "Braun (Oben)"},
    {"Button saved", "Taste gespeichert"},
    {"Button size", "Tastengröße"},
    {"CGB BIOS Palette", "CGB-BIOS-Palette"},
    {"Camera", "Kamera"},
    {"Cancel", "Abbrechen"},
    {"Cancel", "Abbrechen"},
    {"Cancel Capture", "Erfassung abbrechen"},
    {"Cannot open the system file picker.", "Die Dateiauswahl des Systems kann nicht geöffnet werden."},
    {"Cannot read or write this file.", "Diese Datei kann nicht gelesen oder geschrieben werden."},
    {"Cheat directory unavailable", "Cheat-Ordner nicht verfügbar"},
    {"Cheats (toggle individually)", "Cheats (einzeln schalten)"},
    {"Checkpoints resume this exact moment. Use the same game, platform and compatible build.", "Zwischenstände setzen genau an diesem Moment fort. Gleiches Spiel, gleiche Plattform und kompatible Version verwenden."},
    {"Checkpoints: same game, platform and compatible build.", "Zwischenstände: gleiches Spiel, gleiche Plattform und kompatible Version."},
    {"Classic", "Klassisch"},
    {"Clear", "Leeren"},
    {"Clear Audio Buffer", "Tonpuffer leeren"},
    {"Close##cheat_editor", "Schliessen##cheat_editor"},
    {"Color Correction", "Farbkorrektur"},
    {"Connect", "Verbinden"},
    {"Controller", "Controller"},
    {"Controller Gameplay", "Controller Spiel"},
    {"Controller Shortcuts", "Controller Kurzbefehle"},
    {"Controller test", "Controller-Test"},
    {"Controller: %s", "Controller: %s"},
    {"Controls", "Steuerung"},
    {"Coverage Gap: %02X at %03X:%04X", "Abdeckungslücke: %02X bei %03X:%04X"},
    {"Custom Border", "Eigener Rahmen"},
    {"Dark", "Dunkel"},
    {"Dark Blue (Left+A)", "Dunkelblau (Links+A)"},
    {"Dark Brown (Up+B)", "Dunkelbraun (Oben+B)"},
    {"Dark Green (Right+A)", "Dunkelgrün (Rechts+A)"},
    {"Default", "Standard"},
    {"Default A/B", "Standard-A/B"},
    {"Delete Slot", "Platz löschen"},
    {"Detected:", "Erkannt:"},
    {"Device", "Gerät"},
    {"Diagnostics", "Diagnose"},
    {"Direct connect", "Direkt verbinden"},
    {"Disable All##cheats", "Alle aus##cheats"},
    {"Disable all cheats", "Alle Cheats ausschalten"},
    {"Disabled", "Deaktiviert"},
    {"Disconnect", "Trennen"},
    {"Discovered peers", "Gefundene Mitspieler"},
    {"Display", "Anzeige"},
    {"Display & orientation", "Anzeige & Ausrichtung"},
    {"Done", "Fertig"},
    {"Down", "Unten"},
    {"Drag buttons, then tap Done at the top", "Tasten ziehen, dann oben auf Fertig tippen"},
    {"Drop 256x224 PNGs into a borders/ folder next to the executable or working directory, then restart for a custom screen border.", "Lege 256x224-PNGs in einen Ordner borders/ neben dem Programm oder im Arbeitsordner ab und starte neu, um einen eigenen Bildschirmrahmen zu erhalten."},
    {"Effective: %d%%", "Tatsächlich: %d%%"},
    {"Empty", "Leer"},
    {"Enable Audio Output", "Tonausgabe einschalten"},
    {"Enabled", "Aktiviert"},
    {"Escape also opens or closes the menu.", "Escape oeffnet oder schliesst das Menue."},
    {"Exclusive", "Exklusiv"},
    {"Export .sav", ".sav exportieren"},
    {"Export checkpoint", "Zwischenstand exportieren"},
    {"Export latest backup", "Letzte Sicherung exportieren"},
    {"Fast Forward (Hold)", "Schnellvorlauf (halten)"},
    {"Fast forward shortcut is active.", "Schnellvorlauf-Kurzbefehl ist aktiv."},
    {"Fast-forward", "Schnellvorlauf"},
    {"Fast-forward 4x", "Schnellvorlauf 4x"},
    {"Fill in server URL to enable.", "Server-URL eintragen, um dies zu aktivieren."},
    {"Forget my room", "Meinen Raum vergessen"},
    {"Frame Fallbacks: %u", "Rückfälle im Bild: %u"},
    {"Freeze timer", "Zeit anhalten"},
    {"Full screen (stretched)", "Vollbild (gestreckt)"},
    {"Fullscreen", "Vollbild"},
    {"Game data could not be loaded", "Spieldaten konnten nicht geladen werden"},
    {"Game menu", "Spielmenü"},
    {"Game options", "Spieloptionen"},
    {"GameSir G8+: use Android mode / GameSir-G8+. G-Touch is screen mapping. LT = rewind, RT = fast-forward.", "GameSir G8+: Android-Modus / GameSir-G8+ verwenden. G-Touch ist Bildschirmbelegung. LT = Rewind, RT = Schnellvorlauf."},
    {"Gamepad mappings reset", "Gamepad-Belegung zurückgesetzt"},
    {"Graphics settings could not be saved", "Grafikeinstellungen konnten nicht gespeichert werden"},
    {"Grayscale (Left+B)", "Graustufen (Links+B)"},
    {"Green (Right)", "Grün (Rechts)"},
    {"Hardware Mode", "Hardwaremodus"},
    {"Hide controls", "Steuerung ausblenden"},
    {"Hold R / left trigger to rewind; Tab / right trigger for fast-forward. F2 changes aspect.", "Halten: R / linker Trigger = Rewind; Tab / rechter Trigger = Schnellvorlauf. F2 = Bildformat."},
    {"Host", "Host"},
    {"Host (start listening)", "Hosten (auf Verbindung warten)"},
    {"Host Server", "Server hosten"},
    {"Host via Relay", "Über Vermittlung hosten"},
    {"Hotspot: %03X:%04X (%llu hits)", "Brennpunkt: %03X:%04X (%llu Treffer)"},
    {"Import", "Importieren"},
    {"Import .sav", ".sav importieren"},
    {"Import checkpoint", "Zwischenstand importieren"},
    {"Import replaces current progress. An automatic backup is created first. Continue?", "Der Import ersetzt den aktuellen Stand. Vorher wird automatisch eine Sicherung erstellt. Fortfahren?"},
    {"Import save", "Spielstand importieren"},
    {"Imported. Restarting game.", "Importiert. Spiel startet neu."},
    {"Imports create an automatic backup. .sav import restarts the game.", "Importe legen automatisch eine Sicherung an. Ein .sav-Import startet das Spiel neu."},
    {"Incompatible or damaged save. Current progress is unchanged.", "Inkompatibler oder beschädigter Spielstand. Der aktuelle Stand bleibt unverändert."},
    {"Interp Instr: frame %llu total %llu", "Interp.-Befehle: Bild %llu gesamt %llu"},
    {"Interp: frame %u total %llu entries %llu", "Interp.: Bild %u gesamt %llu Einstiege %llu"},
    {"Inverted (Right+B)", "Invertiert (Rechts+B)"},
    {"Join Server", "Server beitreten"},
    {"Join##direct", "Beitreten##direct"},
    {"Join##relay", "Beitreten##relay"},
    {"Keep 99 coins", "99 Münzen behalten"},
    {"Keep 99 lives", "99 Leben behalten"},
    {"Keep 999 coins", "999 Münzen behalten"},
    {"Keyboard", "Tastatur"},
    {"Keyboard Gameplay", "Tastatur Spiel"},
    {"Keyboard Shortcuts", "Tastatur Kurzbefehle"},
    {"Landscape", "Querformat"},
    {"Language", "Sprache"},
    {"Last input: ", "Letzte Eingabe: "},
    {"Left", "Links"},
    {"Light", "Hell"},
    {"Linear", "Linear"},
    {"Listening on TCP :%d - waiting for peer", "Wartet auf TCP :%d - wartet auf Mitspieler"},
    {"Load State", "Zustand laden"},
    {"Load State (F8)", "Zustand laden (F8)"},
    {"Loaded %d cheats from cheats/%s/  (active: %d)", "%d Cheats aus cheats/%s/ geladen  (aktiv: %d)"},
    {"Local network", "Lokales Netzwerk"},
    {"Look", "Aussehen"},
    {"Map buttons", "Tasten belegen"},
    {"Mapping: Start & extras", "Belegung: Start & Extras"},
    {"Mapping: directions & A/B", "Belegung: Richtungen & A/B"},
    {"Master Volume (%)", "Gesamtlautstärke (%)"},
    {"Max speed shortcut is active.", "Höchsttempo-Kurzbefehl ist aktiv."},
    {"Menu", "Menü"},
    {"Menu Theme", "Menüdesign"},
    {"More buttons →", "Weitere Tasten →"},
    {"Move buttons", "Tasten verschieben"},
    {"Mute", "Stumm"},
    {"My TCP port", "Mein TCP-Port"},
    {"Natural", "Natürlich"},
    {"Nearest", "Nächster Nachbar"},
    {"Network", "Netzwerk"},
    {"Next >##cheat_page", "Weiter >##cheat_page"},
    {"Next State Slot", "Nächster Speicherplatz"},
    {"Nickname", "Spitzname"},
    {"No .cht files found in cheats/%s/.\n", "Keine .cht-Dateien in cheats/%s/ gefunden.\n"},
    {"No .cht files found in cheats/%s/.\nDrop a libretro-database .cht file there and relaunch.", "Keine .cht-Dateien in cheats/%s/ gefunden.\nLege dort eine .cht-Datei der libretro-database ab und starte neu."},
    {"No Android gamepad detected", "Kein Android-Gamepad erkannt"},
    {"No controller detected.", "Kein Controller erkannt."},
    {"No controller detected. Controller mappings apply when one is connected.", "Kein Controller erkannt. Die Controller-Belegung gilt, sobald einer verbunden ist."},
    {"No import backup exists yet.", "Es gibt noch keine Import-Sicherung."},
    {"No input yet", "Noch keine Eingabe"},
    {"No video devices detected.", "Keine Videogeräte erkannt."},
    {"None", "Keine"},
    {"Not connected", "Nicht verbunden"},
    {"Not hosting", "Hostet nicht"},
    {"Not joined", "Nicht beigetreten"},
    {"Off", "Aus"},
    {"Opacity (%)", "Deckkraft (%)"},
    {"Orange (Down+A)", "Orange (Unten+A)"},
    {"Output Device", "Ausgabegerät"},
    {"Overlay", "Einblendung"},
    {"Page %d / %d   (%d match%s)", "Seite %d / %d   (%d Treffer%s)"},
    {"Palette", "Palette"},
    {"Pastel Mix (Down)", "Pastellmix (Unten)"},
    {"Pixel Perfect", "Pixelgenau"},
    {"Playback", "Wiedergabe"},
    {"Port", "Port"},
    {"Portrait", "Hochformat"},
    {"Present", "Vorhanden"},
    {"Press Input...", "Eingabe drücken..."},
    {"Press the desired controller button now.", "Jetzt die gewünschte Controller-Taste drücken."},
    {"Previous State Slot", "Vorheriger Speicherplatz"},
    {"Profile: %s", "Profil: %s"},
    {"Quit", "Beenden"},
    {"Random", "Zufällig"},
    {"Reconnect Audio", "Ton neu verbinden"},
    {"Red (Up+A)", "Rot (Oben+A)"},
    {"Refresh Devices", "Geräte aktualisieren"},
    {"Refresh list", "Liste aktualisieren"},
    {"Render: %.1fms, VSync: %.1fms", "Zeichnen: %.1fms, VSync: %.1fms"},
    {"Rendezvous server (internet play)", "Vermittlungsserver (Internetspiel)"},
    {"Requested device unavailable; using default.", "Gewünschtes Gerät nicht verfügbar; Standard wird verwendet."},
    {"Reset Audio", "Ton zurücksetzen"},
    {"Reset Controls", "Steuerung zurücksetzen"},
    {"Reset Speed", "Tempo zurücksetzen"},
    {"Reset layout", "Anordnung zurücksetzen"},
    {"Reset mappings", "Belegung zurücksetzen"},
    {"Restart Game", "Spiel neu starten"},
    {"Resume", "Weiterspielen"},
    {"Return to Launcher", "Zur Spieleauswahl"},
    {"Rewind (Hold)", "Rewind (halten)"},
    {"Rewind 1 second", "1 Sekunde zurückspulen"},
    {"Rewind one second", "Eine Sekunde zurückspulen"},
    {"Rewind: %.1f s available", "Rewind: %.1f s verfuegbar"},
    {"Right", "Rechts"},
    {"Room name", "Raumname"},
    {"SGB Border", "SGB-Rahmen"},
    {"SGB Colors", "SGB-Farben"},
    {"Save State", "Zustand speichern"},
    {"Save State (F5)", "Zustand speichern (F5)"},
    {"Save games", "Spielstände"},
    {"Save transfer completed.", "Übertragung abgeschlossen."},
    {"Save transfer is busy. Please try again.", "Übertragung läuft noch. Bitte erneut versuchen."},
    {"Savestates", "Speicherzustände"},
    {"Scale Filter", "Skalierungsfilter"},
    {"Scaling Mode", "Skalierungsmodus"},
    {"Search##cheats", "Suche##cheats"},
    {"Server URL", "Server-URL"},
    {"Settings", "Einstellungen"},
    {"Shader", "Shader"},
    {"Shortcuts: fast forward, max speed, savestates, overlay, mute, menu.", "Kurzbefehle: Schnellvorlauf, Höchsttempo, Speicherzustände, Einblendung, Stumm, Menü."},
    {"Show FPS", "FPS anzeigen"},
    {"Show Overlay", "Einblendung anzeigen"},
    {"Show controls", "Steuerung einblenden"},
    {"Slot %d: %s", "Platz %d: %s"},
    {"Smooth Slow Frames", "Langsame Bilder glätten"},
    {"Smooth Slow Frames: %s", "Langsame Bilder glätten: %s"},
    {"Speed %", "Tempo %"},
    {"Speed: 1× → 4×", "Tempo: 1× → 4×"},
    {"Speed: 4× → 1×", "Tempo: 4× → 1×"},
    {"Status", "Status"},
    {"Stop hosting", "Hosten beenden"},
    {"Stretch", "Strecken"},
    {"Stretch full screen", "Auf Vollbild strecken"},
    {"Swap A / B", "A / B tauschen"},
    {"System Default", "Systemstandard"},
    {"Target Audio Latency (ms)", "Ziel-Tonlatenz (ms)"},
    {"Test inputs", "Eingaben testen"},
    {"The original image is stretched to the selected aspect ratio.", "Das Originalbild wird auf das gewählte Bildformat gestreckt."},
    {"Toggle Max Speed", "Höchsttempo umschalten"},
    {"Toggle Menu", "Menü umschalten"},
    {"Toggle Mute", "Stumm umschalten"},
    {"Toggle Overlay", "Einblendung umschalten"},
    {"Toggle menu: %s", "Menü umschalten: %s"},
    {"Top Hotspot: %03X:%04X (%llu hits)", "Größter Brennpunkt: %03X:%04X (%llu Treffer)"},
    {"Total Fallbacks: %llu", "Rückfälle gesamt: %llu"},
    {"Touch controls", "Touch-Steuerung"},
    {"Touch: landscape", "Touch: Querformat"},
    {"Touch: portrait", "Touch: Hochformat"},
    {"Unavailable", "Nicht verfügbar"},
    {"Unbound", "Nicht belegt"},
    {"Up", "Oben"},
    {"Upload: %.2f Compose: %.2f Present: %.2f", "Hochladen: %.2f Zusammensetzen: %.2f Anzeigen: %.2f"},
    {"Value##op", "Wert##op"},
    {"Viewport: %d x %d (%s)", "Bildbereich: %d x %d (%s)"},
    {"Waiting for %s input for %s slot %d", "Warte auf %s-Eingabe fuer %s, Belegung %d"},
    {"Window Size", "Fenstergröße"},
    {"Window Size disabled while fullscreen.", "Fenstergröße im Vollbild nicht verfügbar."},
    {"Window: %d x %d  ·  Viewport: %d x %d (%.2fx)", "Fenster: %d x %d  ·  Bildbereich: %d x %d (%.2fx)"},
    {"Yellow (Down+B)", "Gelb (Unten+B)"},
    {"You", "Du"},
    {"at $%04X (%s)", "bei $%04X (%s)"},
    {"connected", "verbunden"},
    {"not detected", "nicht erkannt"},
    {"← Directions & A/B", "← Richtungen & A/B"},
};

using Catalog = std::map<std::string, std::string>;

// Built on the first call and unchanged afterwards, so the c_str() pointers handed out by the
// lookups below stay good while the map lives. The language initialises a function-local static
// once, even if two threads arrive together. The map sorts by bytes, which gives
// gb_ui_catalog_entry its order: "(no matches)" comes first and the key starting with an arrow
// last.
const Catalog& catalog(void)
{
    static const Catalog map = [] {
        Catalog m;
        for (const GBUiTextPair& p : kPairs)
            m.emplace(p.english, p.german); // emplace keeps the first text of a repeated key
        return m;
    }();
    return map;
}

// German text -> the first key (in key order) that has it.
const std::map<std::string, const std::string*>& reverse_catalog(void)
{
    // The values point at the key strings inside catalog()'s nodes instead of copying them, which
    // holds because that map is not modified once built. Calling catalog() in this initialiser
    // also completes it first, so at program exit it is destroyed after this map and the pointers
    // do not outlive their targets.
    static const std::map<std::string, const std::string*> map = [] {
        std::map<std::string, const std::string*> m;
        for (const auto& entry : catalog())
            m.emplace(entry.second, &entry.first);
        return m;
    }();
    return map;
}

// -1 means the file has not been read yet; afterwards it is 0 or 1. The sign alone decides whether
// gb_ui_language goes to the file, so a negative value must not be stored as a language.
int s_language = -1;

// "language=de" as the writer produces it; only these eleven characters are compared.
constexpr char kGermanLine[] = "language=de";

// Reader and writer both take their path from here, so that a saved choice is found again by the
// next start.
void language_path(char* buffer, size_t size) { gb_host_state_path("ui_language.ini", buffer, size); }

} // namespace

// The file is read once and the answer is cached, since gb_ui_text and gb_ui_label ask for the
// language on their lookups. After gb_ui_set_language the cache is already filled and the file is
// not read at all.
int gb_ui_language(void)
{
    if (s_language >= 0)
        return s_language;
    // English is stored before the file is touched, so each early return below leaves a valid
    // cached answer. A missing or unreadable file is therefore not tried again on the next lookup,
    // but only after gb_ui_forget_language.
    s_language = 0;
    char path[1024];
    language_path(path, sizeof path);
    // A FIFO, a device or a link of that name is refused at once: English.
    std::string text;
    if (host_read_settings_file("[UI]", path, &text) != GB_FILE_READ_OK || text.empty())
        return s_language;
    // The stream reads directly from the memory of text, so text must stay alive and unchanged
    // until fclose. An empty string has returned above, because fmemopen may refuse a size of
    // zero.
    FILE* f = fmemopen(text.data(), text.size(), "r");
    if (!f)
        return s_language;
    char line[64];
    while (fgets(line, sizeof line, f)) {
        // Leaving out the array's final NUL (12 bytes less 1) makes this a prefix test, so the
        // line break that fgets keeps does no harm. "language=de\n" matches, while "language=en\n"
        // or a line with a leading space does not. The first match ends the loop, and a file
        // without one stays English.
        if (strncmp(line, kGermanLine, sizeof kGermanLine - 1) == 0) {
            s_language = 1;
            break;
        }
    }
    fclose(f);
    return s_language;
}

// Memory is changed first, so the new language applies to the next text drawn whatever becomes of
// the file.
void gb_ui_set_language(int language)
{
    // Values other than 1 become 0 here. This also keeps -1 out of the cache, where it would mean
    // "not read yet".
    s_language = language == 1 ? 1 : 0;
    char path[1024];
    language_path(path, sizeof path);
    // Whole or not at all: a kill during the write keeps the language the file held.
    const char* line = s_language ? "language=de\n" : "language=en\n";
    // The length leaves out the NUL, so the file holds 12 bytes of plain text in either language,
    // in the form that the prefix test in gb_ui_language expects.
    gb_write_file_atomic(path, line, strlen(line));
}

// The catalogue and the cached labels can stay: the first does not depend on the language, and the
// second are stored under it.
void gb_ui_forget_language(void) { s_language = -1; }

// Tries the text as an English key first and as a German text second, so a caller may pass either.
// "Back" gives "Zurück" in German, and "Zurück" gives "Back" in English. Words that are the same
// in both, such as "Controller", are settled by the first lookup. Format texts must be looked up
// before they are filled in: "Slot %d: %s" is known, "Slot 3: Empty" is not.
const char* gb_ui_text(const char* text)
{
    if (!text)
        return nullptr;
    const bool german = gb_ui_language() == 1;
    const Catalog& map = catalog();
    auto it = map.find(text);
    if (it != map.end())
        return german ? it->second.c_str() : it->first.c_str();
    // Reached only for texts that are not English keys, so the reverse map is not built until such
    // a text turns up.
    const auto& reverse = reverse_catalog();
    auto back = reverse.find(text);
    if (back != reverse.end())
        return german ? back->first.c_str() : back->second->c_str();
    // This is the caller's own pointer, so it lives only as long as the caller's buffer, unlike
    // the catalogue strings returned above.
    return text;
}

// "Cancel" becomes "Abbrechen###Cancel" in German and "Cancel###Cancel" in English: the visible
// part changes and the part after "###" does not. A "##" tail stays in both halves, so
// "Join##direct" gives "Beitreten##direct###Join##direct". The tail is the text as passed, so
// asking with "Abbrechen" yields a different identity from asking with "Cancel".
const char* gb_ui_label(const char* text)
{
    if (!text)
        return nullptr;
    // Unknown texts leave before the cache is touched. The cache can thus hold no more than one
    // label per language for each known English or German text, however many run-time strings such
    // as file or device names pass through here.
    if (!catalog().count(text) && !reverse_catalog().count(text))
        return text;
    const char* shown = gb_ui_text(text);
    // The map is allocated once and not deleted, so returned labels remain readable even while
    // static objects are being destroyed at exit. A plain static map would be destroyed in that
    // phase and leave its pointers dangling.
    static std::map<std::string, std::string>* labels = nullptr;
    static std::once_flag once;
    std::call_once(once, [] { labels = new std::map<std::string, std::string>(); });
    // The language is part of the key because the same text has a different label in each.
    // "de|Cancel" and "en|Cancel" are separate entries, so a language switch adds labels and does
    // not overwrite one whose pointer a caller may still hold.
    std::string key = std::string(gb_ui_language() == 1 ? "de|" : "en|") + text;
    auto it = labels->find(key);
    // The label is put together only on the first request for this language and text; later
    // requests return the same pointer. Inserting into a std::map does not move its existing
    // nodes, so earlier c_str() results stay valid as the cache grows. A container that relocates
    // its elements could not replace it.
    if (it == labels->end())
        it = labels->emplace(key, std::string(shown) + "###" + text).first;
    return it->second.c_str();
}

// Counts distinct English keys, which is fewer than the rows of kPairs because repeated keys
// collapse into one entry.
int gb_ui_catalog_size(void) { return (int)catalog().size(); }

GBUiTextPair gb_ui_catalog_entry(int index)
{
    // An index outside 0 to size - 1 gives two null pointers, so a caller can also walk upwards
    // until english is null.
    if (index < 0 || index >= gb_ui_catalog_size())
        return {nullptr, nullptr};
    auto it = catalog().begin();
    // Map iterators move one node at a time, so the cost grows with the index and listing the
    // whole catalogue takes quadratic time. That is fine for a few hundred entries in tests and
    // tools, but not for use while drawing.
    std::advance(it, index);
    // The pair is returned by value, but its pointers refer to the catalogue's own strings: they
    // must not be freed and need no copy while the program runs.
    return {it->first.c_str(), it->second.c_str()};
}
