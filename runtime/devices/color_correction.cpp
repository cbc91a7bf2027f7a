// Colour-correction table: screen models of the Game Boy Color's LCD.
#include "runtime/devices/color_correction.h"

#include <cmath>
#include <cstdlib>
#include <cstring>

#include "runtime/gb_env.h"

// Builds a table that gives a 24-bit colour for every 15-bit one, then recolours frames by lookup
// alone. A screen name or kind picks the plain expansion, the fixed formula or a panel model. A
// panel model turns its chromaticities and the monitor's into matrices, joins them into one
// conversion and runs every entry through it. The powers and matrix work are all spent when the
// table is created, so mapping a pixel costs one read of the table.
const ColorChromaticities kPanelReflective = {0.4925, 0.31, 0.315, 0.4825, 0.1625, 0.1925, 0.3127, 0.329};
const ColorChromaticities kPanelBacklit = {0.6191, 0.3454, 0.3269, 0.6003, 0.1436, 0.0893, 0.3127, 0.329};
const ColorChromaticities kSrgb = {0.64, 0.33, 0.30, 0.60, 0.15, 0.06, 0.3127, 0.329};
const ColorChromaticities kDisplayP3 = {0.68, 0.32, 0.265, 0.69, 0.15, 0.06, 0.3127, 0.329};

namespace {

struct PanelModel {
    const double* chroma;
    // Multiplies the linear light before the conversion, so values below 1 dim full white.
    double gain;
    // Light the screen shows even for black. Outputs are squeezed into the range from this value
    // to 1, so white is not pushed past 1.
    double black;
    bool darkens; // exponent 2.2 + 1.6 x darkening, else a plain 2.2
    double default_darken;
};

const PanelModel kUnlit = {kPanelReflective, 0.91, 0.055, true, 0.7};
const PanelModel kFrontlit = {kPanelReflective, 0.91, 0.03, true, 0.15};
const PanelModel kBacklit = {kPanelBacklit, 0.935, 0.002, false, 0.0};

const struct {
    const char* name;
    int kind;
} kScreenNames[] = {
    {"raw", SCREEN_RAW}, {"unlit", SCREEN_UNLIT}, {"frontlit", SCREEN_FRONTLIT},
    {"backlit", SCREEN_BACKLIT}, {"classic", SCREEN_CLASSIC},
};

double clamp01(double v) { return v < 0.0 ? 0.0 : (v > 1.0 ? 1.0 : v); }

// Adding 0.5 before the floor rounds to the nearest byte, and the clamp keeps the cast within 0 to
// 255: 0.5 becomes 128.
u8 to_byte(double v) { return (u8)std::floor(clamp01(v) * 255.0 + 0.5); }

// The sRGB curve: a straight line near black, a power above it.
double srgb_encode(double t) { return t <= 0.0031308 ? 12.92 * t : 1.055 * std::pow(t, 1.0 / 2.4) - 0.055; }

// out must be a different array from a and b, since it is written while they are still being read.
void mat_mul(double out[3][3], const double a[3][3], const double b[3][3])
{
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c) out[r][c] = a[r][0] * b[0][c] + a[r][1] * b[1][c] + a[r][2] * b[2][c];
}

void fill_raw(ColorLut* lut)
{
    for (int i = 0; i < COLOR_LUT_ENTRIES; ++i) {
        const int ch[3] = {i & 31, (i >> 5) & 31, (i >> 10) & 31};
        // Repeating the top three bits in the low ones stretches 0-31 over the full 0-255: 31
        // gives 255 and 16 gives 132, where a shift alone would end at 248.
        for (int k = 0; k < 3; ++k) lut->rgb[i * 3 + k] = (u8)((ch[k] << 3) | (ch[k] >> 2));
    }
    lut->passthrough = 1;
}

void fill_classic(ColorLut* lut)
{
    const double scale = 0.9107142857142857; // 255/280
    for (int i = 0; i < COLOR_LUT_ENTRIES; ++i) {
        const double r = std::pow((i & 31) / 31.0, 4.0);
        const double g = std::pow(((i >> 5) & 31) / 31.0, 4.0);
        const double b = std::pow(((i >> 10) & 31) / 31.0, 4.0);
        // The weights of the rows add up to 305, 270 and 280, so bright colours can pass 1 here.
        // The scale applied after the power brings them back: full white comes out as 252, 238,
        // 242.
        const double mix[3] = {(255 * r + 50 * g) / 255, (10 * r + 230 * g + 30 * b) / 255,
                               (50 * r + 10 * g + 220 * b) / 255};
        for (int k = 0; k < 3; ++k) lut->rgb[i * 3 + k] = to_byte(std::pow(mix[k], 1.0 / 2.2) * scale);
    }
}

bool fill_panel(ColorLut* lut, const PanelModel& model, double darken, int target)
{
    // Written as a negated test because a plain "darken < 0.0" is false for NaN and would let it
    // through to the exponent.
    if (!(darken >= 0.0)) darken = model.default_darken; // negative or not a number
    darken = clamp01(darken);
    // With the unlit default of 0.7 the exponent is 2.2 + 1.12 = 3.32, and at most it is 3.8. A
    // larger exponent darkens the middle levels and leaves 0 and full level where they are.
    const double exponent = model.darkens ? 2.2 + 1.6 * darken : 2.2;

    double panel[3][3], monitor[3][3], monitor_inv[3][3], conv[3][3];
    rgb_to_xyz(panel, model.chroma);
    rgb_to_xyz(monitor, target == COLOR_TARGET_P3 ? kDisplayP3 : kSrgb);
    if (!mat_inverse(monitor_inv, monitor)) return false;
    // The right-hand matrix acts first: panel RGB to XYZ, then XYZ to monitor RGB. All the
    // chromaticity sets share one white point, so equal panel inputs stay neutral grey.
    mat_mul(conv, monitor_inv, panel);

    // The three channels share one curve, so 32 powers serve all 32768 entries.
    double linear[32];
    for (int c = 0; c < 32; ++c) {
        const double v = std::pow(c / 31.0, exponent) * model.gain;
        linear[c] = v < 1.0 ? v : 1.0;
    }
    for (int i = 0; i < COLOR_LUT_ENTRIES; ++i) {
        const double in[3] = {linear[i & 31], linear[(i >> 5) & 31], linear[(i >> 10) & 31]};
        for (int k = 0; k < 3; ++k) {
            // A panel colour the monitor cannot show comes out below 0 or above 1 and is cut to
            // the nearest limit, channel by channel.
            const double o = clamp01(conv[k][0] * in[0] + conv[k][1] * in[1] + conv[k][2] * in[2]);
            // The black level is light, so it is added before the sRGB encoding. On the unlit
            // screen black becomes 0.055, which encodes to byte 66.
            const double t = o * (1.0 - model.black) + model.black;
            lut->rgb[i * 3 + k] = to_byte(srgb_encode(t));
        }
    }
    return true;
}

} // namespace

// Finds how strongly each primary must shine for the three together to give the white point at Y =
// 1, and scales its column by that. If the primaries cannot be inverted the result is all zeros,
// which mat_inverse then refuses.
void rgb_to_xyz(double out[3][3], const ColorChromaticities chroma)
{
    double primaries[3][3]; // columns: XYZ of each primary at Y = 1
    for (int p = 0; p < 3; ++p) {
        const double x = chroma[p * 2], y = chroma[p * 2 + 1];
        primaries[0][p] = x / y;
        primaries[1][p] = 1.0;
        primaries[2][p] = (1.0 - x - y) / y;
    }
    const double xw = chroma[6], yw = chroma[7];
    const double white[3] = {xw / yw, 1.0, (1.0 - xw - yw) / yw};
    double inv[3][3];
    if (!mat_inverse(inv, primaries)) {
        memset(out, 0, sizeof(double) * 9);
        return;
    }
    for (int p = 0; p < 3; ++p) {
        const double s = inv[p][0] * white[0] + inv[p][1] * white[1] + inv[p][2] * white[2];
        for (int r = 0; r < 3; ++r) out[r][p] = primaries[r][p] * s;
    }
}

bool mat_inverse(double out[3][3], const double m[3][3])
{
    // These cofactors of the first row serve twice: they give the determinant, and divided by it
    // they form the first column of the inverse.
    const double c00 = m[1][1] * m[2][2] - m[1][2] * m[2][1];
    const double c01 = m[1][2] * m[2][0] - m[1][0] * m[2][2];
    const double c02 = m[1][0] * m[2][1] - m[1][1] * m[2][0];
    const double det = m[0][0] * c00 + m[0][1] * c01 + m[0][2] * c02;
    if (det == 0.0 || !std::isfinite(det)) return false;
    const double inv_det = 1.0 / det;
    // Writing starts only after the determinant check, which keeps out untouched on failure. The
    // lines below still read m, so out must not be the same array.
    out[0][0] = c00 * inv_det;
    out[0][1] = (m[0][2] * m[2][1] - m[0][1] * m[2][2]) * inv_det;
    out[0][2] = (m[0][1] * m[1][2] - m[0][2] * m[1][1]) * inv_det;
    out[1][0] = c01 * inv_det;
    out[1][1] = (m[0][0] * m[2][2] - m[0][2] * m[2][0]) * inv_det;
    out[1][2] = (m[0][2] * m[1][0] - m[0][0] * m[1][2]) * inv_det;
    out[2][0] = c02 * inv_det;
    out[2][1] = (m[0][1] * m[2][0] - m[0][0] * m[2][1]) * inv_det;
    out[2][2] = (m[0][0] * m[1][1] - m[0][1] * m[1][0]) * inv_det;
    return true;
}

bool screen_kind_from_name(const char* name, int* out_kind)
{
    if (!name) return false;
    for (const auto& entry : kScreenNames) {
        if (strcmp(name, entry.name) == 0) {
            if (out_kind) *out_kind = entry.kind;
            return true;
        }
    }
    return false;
}

ColorLut* color_lut_create(int kind, double darken, int target)
{
    const PanelModel* model = nullptr;
    // Unknown kinds leave before anything is allocated. For raw and classic the model stays null,
    // so the branches below must deal with both before the one that dereferences it.
    switch (kind) {
    case SCREEN_RAW:
    case SCREEN_CLASSIC: break;
    case SCREEN_UNLIT: model = &kUnlit; break;
    case SCREEN_FRONTLIT: model = &kFrontlit; break;
    case SCREEN_BACKLIT: model = &kBacklit; break;
    default: return nullptr;
    }
    ColorLut* lut = (ColorLut*)malloc(sizeof(ColorLut));
    if (!lut) return nullptr;
    lut->passthrough = 0;
    if (kind == SCREEN_RAW) {
        fill_raw(lut);
    } else if (kind == SCREEN_CLASSIC) {
        fill_classic(lut);
    } else if (!fill_panel(lut, *model, darken, target)) {
        free(lut);
        return nullptr;
    }
    return lut;
}

ColorLut* color_lut_create_from_env(void)
{
    int kind = SCREEN_RAW;
    if (!screen_kind_from_name(gb_env(GB_ENV_ZORVEK_SCREEN), &kind) || kind == SCREEN_RAW) return nullptr;
    // A negative value asks for the kind's own default. Text that is not a number reads as 0
    // through strtod, which means no darkening, not the default.
    double darken = -1.0;
    if (const char* text = gb_env(GB_ENV_ZORVEK_SCREEN_DARKEN)) darken = strtod(text, nullptr);
    const char* target = gb_env(GB_ENV_ZORVEK_SCREEN_TARGET);
    const int t = (target && strcmp(target, "p3") == 0) ? COLOR_TARGET_P3 : COLOR_TARGET_SRGB;
    return color_lut_create(kind, darken, t);
}

bool color_lut_is_passthrough(const ColorLut* lut)
{
    return lut && lut->passthrough;
}

void color_lut_map_argb8888(const ColorLut* lut, const u32* in, u32* out, int width, int height)
{
    // With no table nothing is copied either: out keeps its old content, so the caller has to use
    // its input frame instead.
    if (!lut || !in || !out || width <= 0 || height <= 0) return;
    const size_t count = (size_t)width * (size_t)height;
    for (size_t i = 0; i < count; ++i) {
        const u32 p = in[i];
        // Takes the top five bits of each channel and swaps the order, since red is high in the
        // pixel but low in the index. 0xFFFF0000 gives 31 and 0xFF0000FF gives 31744.
        const u32 index = ((p >> 19) & 31) | (((p >> 11) & 31) << 5) | (((p >> 3) & 31) << 10);
        const u8* e = lut->rgb + index * 3;
        out[i] = (p & 0xFF000000u) | ((u32)e[0] << 16) | ((u32)e[1] << 8) | e[2];
    }
}
