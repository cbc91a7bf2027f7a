// tambro_translator: assembles the game's SM83 sources and writes their translated form.
//   tambro_translator --out DIR [--banks BB,BB,...] [--units N | --source-units] [--part-size N]
//                     [--source-root DIR] [--rom FILE] FILE.s|--data-source FILE.s ...
// The sources are assembled in the order given; --data-source marks a source of data only (with
// --source-units it has no unit, and every other source must hold code).
// Errors are printed as "file:line: error: message", one per line, and the exit status is 1.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "game/translator/asm_model.h"
#include "game/translator/outputs.h"

static int usage()
{
    fprintf(stderr, "usage: tambro_translator --out DIR [--banks BB,BB,...] [--units N | --source-units] [--part-size N]\n"
                    "                         [--source-root DIR] [--rom FILE] FILE.s|--data-source FILE.s ...\n");
    return 2;
}

// "00,01,1a": two hex digits or fewer per bank.
static bool parse_banks(const char* text, std::vector<u16>* banks)
{
    const char* p = text;
    while (*p) {
        char* end = nullptr;
        unsigned long b = strtoul(p, &end, 16);
        if (end == p || b > 0xFF || (*end && *end != ','))
            return false;
        banks->push_back((u16)b);
        p = *end ? end + 1 : end;
    }
    return !banks->empty();
}

int main(int argc, char** argv)
{
    OutputOptions opt;
    std::vector<std::string> files;
    for (int i = 1; i < argc; i++) {
        bool more = i + 1 < argc;
        if (!strcmp(argv[i], "--out") && more) {
            opt.dir = argv[++i];
        } else if (!strcmp(argv[i], "--units") && more) {
            opt.units = atoi(argv[++i]);
            if (opt.units < 1 || opt.units > 256)
                return usage();
        } else if (!strcmp(argv[i], "--part-size") && more) {
            opt.part_size = atoi(argv[++i]);
            if (opt.part_size < 4)
                return usage();
        } else if (!strcmp(argv[i], "--banks") && more) {
            if (!parse_banks(argv[++i], &opt.banks))
                return usage();
        } else if (!strcmp(argv[i], "--source-root") && more) {
            opt.source_root = argv[++i];
        } else if (!strcmp(argv[i], "--rom") && more) {
            opt.rom_path = argv[++i];
        } else if (!strcmp(argv[i], "--source-units")) {
            opt.source_units = true;
        } else if (!strcmp(argv[i], "--data-source") && more) {
            files.push_back(argv[++i]);
            opt.data_sources.push_back(files.back());
        } else if (argv[i][0] == '-') {
            return usage();
        } else {
            files.push_back(argv[i]);
        }
    }
    if (opt.dir.empty())
        return usage();
    std::vector<SourceText> sources;
    for (const auto& f : files) {
        SourceText src;
        if (!asm_read_file(f, &src)) {
            fprintf(stderr, "%s:0: error: cannot read the file\n", f.c_str());
            return 1;
        }
        sources.push_back(src);
    }
    Program prog;
    Diagnostics diags;
    if (!asm_assemble(sources, asm_read_include, &prog, &diags)) {
        for (const auto& d : diags.errors)
            fprintf(stderr, "%s\n", diag_format(d).c_str());
        fprintf(stderr, "tambro_translator: %zu error(s)\n", diags.errors.size());
        return 1;
    }
    if (!outputs_check_sources(prog, opt, &diags)) {
        for (const auto& d : diags.errors)
            fprintf(stderr, "%s\n", diag_format(d).c_str());
        fprintf(stderr, "tambro_translator: %zu error(s)\n", diags.errors.size());
        return 1;
    }
    std::string error;
    if (!outputs_write(prog, opt, &error)) {
        fprintf(stderr, "tambro_translator: %s\n", error.c_str());
        return 1;
    }
    return 0;
}
