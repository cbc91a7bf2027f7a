// Colour-correction table: screen kinds, the environment, the worked values.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <memory>
#include <string>

#include "runtime/devices/color_correction.h"

namespace {

// The tests release a table with free(), which unique_ptr's default delete would not do; a null
// result never reaches the deleter.
struct LutDeleter {
    void operator()(ColorLut* lut) const { free(lut); }
};
using LutPtr = std::unique_ptr<ColorLut, LutDeleter>;

// The table holds three consecutive values per 15-bit colour, red first, so colour 0x7FFF starts
// at index 98301.
void entry(const ColorLut* lut, int color, int out[3])
{
    for (int k = 0; k < 3; ++k) out[k] = lut->rgb[color * 3 + k];
}

// Sets (or clears, for null) the three screen variables for one test, restoring them after.
class ScreenEnv : public ::testing::Test {
protected:
    // The environment belongs to the whole process, so a variable left behind would steer later
    // tests. All three end up unset, whatever they held before.
    void TearDown() override
    {
        unsetenv("ZORVEK_SCREEN");
        unsetenv("ZORVEK_SCREEN_DARKEN");
        unsetenv("ZORVEK_SCREEN_TARGET");
    }
    // Null removes the variable, which is different from setting it to an empty string; the final
    // 1 in setenv overwrites an existing value.
    static void set(const char* name, const char* value)
    {
        if (value)
            setenv(name, value, 1);
        else
            unsetenv(name);
    }
};

struct NameCase {
    const char* name;
    bool known;
    int kind;
};

class ScreenNames : public ::testing::TestWithParam<NameCase> {};

TEST_P(ScreenNames, NameToKind)
{
    const NameCase& c = GetParam();
    // A marker value: finding it unchanged shows that a refused name leaves the output alone.
    int kind = -7;
    EXPECT_EQ(screen_kind_from_name(c.name, &kind), c.known);
    EXPECT_EQ(kind, c.known ? c.kind : -7);
}

INSTANTIATE_TEST_SUITE_P(Names, ScreenNames,
                         ::testing::Values(NameCase{"raw", true, SCREEN_RAW}, NameCase{"unlit", true, SCREEN_UNLIT},
                                           NameCase{"frontlit", true, SCREEN_FRONTLIT},
                                           NameCase{"backlit", true, SCREEN_BACKLIT},
                                           NameCase{"classic", true, SCREEN_CLASSIC}, NameCase{"Unlit", false, 0},
                                           NameCase{"", false, 0}, NameCase{nullptr, false, 0}));

TEST(ColorLutBuild, RawIsThePlainExpansion)
{
    LutPtr lut(color_lut_create(SCREEN_RAW, -1, 0));
    ASSERT_TRUE(lut);
    EXPECT_TRUE(color_lut_is_passthrough(lut.get()));
    int rgb[3];
    entry(lut.get(), 0x7FFF, rgb);
    EXPECT_EQ(rgb[0], 255);
    // Red sits in the low five bits. Each channel widens as c << 3 | c >> 2: 1 gives 8, 16 gives
    // 128 + 4 = 132, 30 gives 240 + 7 = 247.
    entry(lut.get(), 1 | (16 << 5) | (30 << 10), rgb);
    EXPECT_EQ(rgb[0], 8);
    EXPECT_EQ(rgb[1], 132);
    EXPECT_EQ(rgb[2], 247);
    EXPECT_FALSE(color_lut_is_passthrough(nullptr));
}

struct ClassicCase {
    u16 color;
    int r, g, b;
};

class ClassicValues : public ::testing::TestWithParam<ClassicCase> {};

TEST_P(ClassicValues, WorkedValues)
{
    // Static, so the table is built once and shared by the parameter cases of this test.
    static LutPtr lut(color_lut_create(SCREEN_CLASSIC, -1, 0));
    ASSERT_TRUE(lut);
    EXPECT_FALSE(color_lut_is_passthrough(lut.get()));
    const ClassicCase& c = GetParam();
    int rgb[3];
    entry(lut.get(), c.color, rgb);
    EXPECT_EQ(rgb[0], c.r);
    EXPECT_EQ(rgb[1], c.g);
    EXPECT_EQ(rgb[2], c.b);
}

// Full red, 0x001F, also produces green 53 and blue 111: this kind mixes channels rather than
// scaling each alone.
INSTANTIATE_TEST_SUITE_P(Colors, ClassicValues,
                         ::testing::Values(ClassicCase{0x7FFF, 252, 238, 242}, ClassicCase{0x001F, 232, 53, 111},
                                           ClassicCase{0x0000, 0, 0, 0}));

// Reference values of a panel model, computed here in the plain way from the documented steps.
double srgb(double t) { return t <= 0.0031308 ? 12.92 * t : 1.055 * std::pow(t, 1 / 2.4) - 0.055; }

// Raises each channel to the exponent and scales it by the gain, mixes the three through row k of
// the matrix, lifts the result by the black level and encodes it as sRGB. With black 0.055, colour
// 0 becomes srgb(0.055) = 0.260, times 255 is 66.3, so 66.
int panel_channel(const double conv[3][3], int k, const int c[3], double exponent, double gain, double black)
{
    double v[3];
    for (int i = 0; i < 3; ++i) v[i] = std::fmin(1.0, std::pow(c[i] / 31.0, exponent) * gain);
    double o = conv[k][0] * v[0] + conv[k][1] * v[1] + conv[k][2] * v[2];
    // The matrix can have negative terms, so a saturated colour may leave the 0 to 1 range; it is
    // clamped before the black level is added.
    o = std::fmin(1.0, std::fmax(0.0, o));
    const double t = srgb(o * (1 - black) + black);
    return (int)std::floor(std::fmin(1.0, std::fmax(0.0, t)) * 255 + 0.5);
}

// Goes from panel RGB to XYZ, then back through the inverse of the target's matrix. It returns
// void because ASSERT_TRUE needs that; a failed assertion leaves only this helper, not the calling
// test.
void conversion(double out[3][3], const ColorChromaticities panel, const ColorChromaticities target)
{
    double p[3][3], t[3][3], ti[3][3];
    rgb_to_xyz(p, panel);
    rgb_to_xyz(t, target);
    ASSERT_TRUE(mat_inverse(ti, t));
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c) out[r][c] = ti[r][0] * p[0][c] + ti[r][1] * p[1][c] + ti[r][2] * p[2][c];
}

TEST(ColorMatrices, SrgbPrimariesGiveTheKnownMatrix)
{
    double m[3][3];
    rgb_to_xyz(m, kSrgb);
    EXPECT_NEAR(m[0][0], 0.4124, 1e-3);
    EXPECT_NEAR(m[1][1], 0.7152, 1e-3);
    EXPECT_NEAR(m[2][2], 0.9505, 1e-3);
    // White maps to the white point (Y = 1).
    EXPECT_NEAR(m[1][0] + m[1][1] + m[1][2], 1.0, 1e-12);
    double inv[3][3];
    ASSERT_TRUE(mat_inverse(inv, m));
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c) {
            const double v = inv[r][0] * m[0][c] + inv[r][1] * m[1][c] + inv[r][2] * m[2][c];
            EXPECT_NEAR(v, r == c ? 1.0 : 0.0, 1e-12);
        }
    // The second row is twice the first, so the determinant is 0 and no inverse exists.
    const double singular[3][3] = {{1, 2, 3}, {2, 4, 6}, {0, 1, 0}};
    EXPECT_FALSE(mat_inverse(inv, singular));
}

struct EnvCase {
    const char* name;
    const char* screen;
    const char* darken;
    const char* target;
    bool table;
    // Expected model: panel (0 reflective, 1 backlit), exponent, gain, black, P3 target.
    int panel;
    double exponent, gain, black;
    bool p3;
};

class ColorEnv : public ScreenEnv, public ::testing::WithParamInterface<EnvCase> {};

TEST_P(ColorEnv, TableFromEnvironment)
{
    const EnvCase& c = GetParam();
    set("ZORVEK_SCREEN", c.screen);
    set("ZORVEK_SCREEN_DARKEN", c.darken);
    set("ZORVEK_SCREEN_TARGET", c.target);
    LutPtr lut(color_lut_create_from_env());
    // Raw counts as no table here, although color_lut_create with SCREEN_RAW does return one.
    ASSERT_EQ(lut != nullptr, c.table);
    if (!lut) return;
    EXPECT_FALSE(color_lut_is_passthrough(lut.get()));
    double conv[3][3];
    conversion(conv, c.panel ? kPanelBacklit : kPanelReflective, c.p3 ? kDisplayP3 : kSrgb);
    // Black, white, full red, green and blue, a mid grey with 16 in each channel, and two mixed
    // colours.
    const u16 probes[] = {0x0000, 0x7FFF, 0x001F, 0x03E0, 0x7C00, 0x4210, 0x1234, 0x5A5A};
    for (u16 color : probes) {
        const int ch[3] = {color & 31, (color >> 5) & 31, (color >> 10) & 31};
        int got[3];
        entry(lut.get(), color, got);
        for (int k = 0; k < 3; ++k)
            EXPECT_EQ(got[k], panel_channel(conv, k, ch, c.exponent, c.gain, c.black)) << std::hex << color << " ch " << k;
    }
}

// The exponents fit 2.2 + 1.6 * darkening: 0.5 gives 3.0, and 5 is limited to 1, giving 3.8. The
// defaults 3.32 and 2.44 correspond to 0.7 and 0.15. The text "nan" falls back to the default, and
// backlit stays at 2.2 even with darkening set to 1.
INSTANTIATE_TEST_SUITE_P(
    Env, ColorEnv,
    ::testing::Values(EnvCase{"unset", nullptr, nullptr, nullptr, false, 0, 0, 0, 0, false},
                      EnvCase{"raw", "raw", nullptr, nullptr, false, 0, 0, 0, 0, false},
                      EnvCase{"unknown", "lcd", nullptr, nullptr, false, 0, 0, 0, 0, false},
                      EnvCase{"unlit_default", "unlit", nullptr, nullptr, true, 0, 3.32, 0.91, 0.055, false},
                      EnvCase{"unlit_zero", "unlit", "0", nullptr, true, 0, 2.2, 0.91, 0.055, false},
                      EnvCase{"unlit_clamped", "unlit", "5", nullptr, true, 0, 3.8, 0.91, 0.055, false},
                      EnvCase{"unlit_not_a_number", "unlit", "nan", nullptr, true, 0, 3.32, 0.91, 0.055, false},
                      EnvCase{"frontlit_default", "frontlit", nullptr, nullptr, true, 0, 2.44, 0.91, 0.03, false},
                      EnvCase{"frontlit_half", "frontlit", "0.5", "p3", true, 0, 3.0, 0.91, 0.03, true},
                      EnvCase{"backlit_ignores_darkening", "backlit", "1", nullptr, true, 1, 2.2, 0.935, 0.002, false},
                      EnvCase{"backlit_p3", "backlit", nullptr, "p3", true, 1, 2.2, 0.935, 0.002, true},
                      EnvCase{"target_upper_case_is_srgb", "backlit", nullptr, "P3", true, 1, 2.2, 0.935, 0.002, false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(ScreenEnv, ClassicFromEnvironment)
{
    set("ZORVEK_SCREEN", "classic");
    LutPtr lut(color_lut_create_from_env());
    ASSERT_TRUE(lut);
    int rgb[3];
    entry(lut.get(), 0x7FFF, rgb);
    EXPECT_EQ(rgb[0], 252);
}

TEST(ColorLutBuild, UnknownKindGivesNoTable)
{
    EXPECT_EQ(color_lut_create(5, -1, 0), nullptr);
    EXPECT_EQ(color_lut_create(-1, -1, 0), nullptr);
}

TEST(ColorLutMap, MapsChannelsAndKeepsAlpha)
{
    LutPtr lut(color_lut_create(SCREEN_CLASSIC, -1, 0));
    ASSERT_TRUE(lut);
    // Pixels carry red in bits 16 to 23, while the table index carries it in the lowest five. So
    // 0x80FF0000 looks up colour 0x001F and becomes E8 35 6F, the 232, 53, 111 of ClassicValues,
    // with alpha 0x80 untouched.
    const u32 in[3] = {0xFFFFFFFFu, 0x80FF0000u, 0x00000000u};
    u32 out[3] = {};
    color_lut_map_argb8888(lut.get(), in, out, 3, 1);
    EXPECT_EQ(out[0], 0xFFFCEEF2u);
    EXPECT_EQ(out[1], 0x80E8356Fu);
    EXPECT_EQ(out[2], 0x00000000u);
    // The low three bits of each byte do not matter: 0xF8 and 0xFF are the same 5-bit value.
    const u32 near[1] = {0x12F8F8F8u};
    color_lut_map_argb8888(lut.get(), near, out, 1, 1);
    EXPECT_EQ(out[0], 0x12FCEEF2u);
}

} // namespace
