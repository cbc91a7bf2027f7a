// Dispatch tables without a single translated routine: every address is a counted fallback
// that runs in the interpreter. Programs that run public test ROMs link this in place of the
// game code.
#include "runtime/gb_interp.h"
#include "runtime/gb_run.h"

// With these tables, the override below and no HRAM routine, the dispatcher sends every address
// to the interpreter (and counts each one).
static const GBInterpFallbackPath kEveryAddress = {nullptr, true};

// Each page function below ends here, so one address description, shared and constant, serves the
// whole table. The order of the last two arguments changes on the way: a page function takes the
// address and then the bank, the interpreter takes the bank first. Both are u16, so the compiler
// would accept them swapped without a word.
static void fallback(GBContext* ctx, u16 address, u16 bank)
{
    gb_interpret_fallback(ctx, bank, address, &kEveryAddress);
}

// Pastes the two digits into the function's name, so PAGE(0a) defines TAMBRO_dispatch_0a. The
// digits are spelled in lower case, as in the table below; PAGE(0A) would define a different name.
// The functions have external linkage, so a program that also linked other definitions of these
// names would fail with duplicate symbols.
#define PAGE(xx) \
    void TAMBRO_dispatch_##xx(GBContext* ctx, u16 address, u16 bank) { fallback(ctx, address, bank); }
// Pages 00 to 7f fill the 128 entries of the table in order. PAGE(ff) at the end has no entry
// there and can be reached by its name alone.
PAGE(00)
PAGE(01)
PAGE(02)
PAGE(03)
PAGE(04)
PAGE(05)
PAGE(06)
PAGE(07)
PAGE(08)
PAGE(09)
PAGE(0a)
PAGE(0b)
PAGE(0c)
PAGE(0d)
PAGE(0e)
PAGE(0f)
PAGE(10)
PAGE(11)
PAGE(12)
PAGE(13)
PAGE(14)
PAGE(15)
PAGE(16)
PAGE(17)
PAGE(18)
PAGE(19)
PAGE(1a)
PAGE(1b)
PAGE(1c)
PAGE(1d)
PAGE(1e)
PAGE(1f)
PAGE(20)
PAGE(21)
PAGE(22)
PAGE(23)
PAGE(24)
PAGE(25)
PAGE(26)
PAGE(27)
PAGE(28)
PAGE(29)
PAGE(2a)
PAGE(2b)
PAGE(2c)
PAGE(2d)
PAGE(2e)
PAGE(2f)
PAGE(30)
PAGE(31)
PAGE(32)
PAGE(33)
PAGE(34)
PAGE(35)
PAGE(36)
PAGE(37)
PAGE(38)
PAGE(39)
PAGE(3a)
PAGE(3b)
PAGE(3c)
PAGE(3d)
PAGE(3e)
PAGE(3f)
PAGE(40)
PAGE(41)
PAGE(42)
PAGE(43)
PAGE(44)
PAGE(45)
PAGE(46)
PAGE(47)
PAGE(48)
PAGE(49)
PAGE(4a)
PAGE(4b)
PAGE(4c)
PAGE(4d)
PAGE(4e)
PAGE(4f)
PAGE(50)
PAGE(51)
PAGE(52)
PAGE(53)
PAGE(54)
PAGE(55)
PAGE(56)
PAGE(57)
PAGE(58)
PAGE(59)
PAGE(5a)
PAGE(5b)
PAGE(5c)
PAGE(5d)
PAGE(5e)
PAGE(5f)
PAGE(60)
PAGE(61)
PAGE(62)
PAGE(63)
PAGE(64)
PAGE(65)
PAGE(66)
PAGE(67)
PAGE(68)
PAGE(69)
PAGE(6a)
PAGE(6b)
PAGE(6c)
PAGE(6d)
PAGE(6e)
PAGE(6f)
PAGE(70)
PAGE(71)
PAGE(72)
PAGE(73)
PAGE(74)
PAGE(75)
PAGE(76)
PAGE(77)
PAGE(78)
PAGE(79)
PAGE(7a)
PAGE(7b)
PAGE(7c)
PAGE(7d)
PAGE(7e)
PAGE(7f)
PAGE(ff)
#undef PAGE

const GBPageDispatch gb_page_dispatch[128] = {
    TAMBRO_dispatch_00, TAMBRO_dispatch_01, TAMBRO_dispatch_02, TAMBRO_dispatch_03, TAMBRO_dispatch_04, TAMBRO_dispatch_05, TAMBRO_dispatch_06, TAMBRO_dispatch_07,
    TAMBRO_dispatch_08, TAMBRO_dispatch_09, TAMBRO_dispatch_0a, TAMBRO_dispatch_0b, TAMBRO_dispatch_0c, TAMBRO_dispatch_0d, TAMBRO_dispatch_0e, TAMBRO_dispatch_0f,
    TAMBRO_dispatch_10, TAMBRO_dispatch_11, TAMBRO_dispatch_12, TAMBRO_dispatch_13, TAMBRO_dispatch_14, TAMBRO_dispatch_15, TAMBRO_dispatch_16, TAMBRO_dispatch_17,
    TAMBRO_dispatch_18, TAMBRO_dispatch_19, TAMBRO_dispatch_1a, TAMBRO_dispatch_1b, TAMBRO_dispatch_1c, TAMBRO_dispatch_1d, TAMBRO_dispatch_1e, TAMBRO_dispatch_1f,
    TAMBRO_dispatch_20, TAMBRO_dispatch_21, TAMBRO_dispatch_22, TAMBRO_dispatch_23, TAMBRO_dispatch_24, TAMBRO_dispatch_25, TAMBRO_dispatch_26, TAMBRO_dispatch_27,
    TAMBRO_dispatch_28, TAMBRO_dispatch_29, TAMBRO_dispatch_2a, TAMBRO_dispatch_2b, TAMBRO_dispatch_2c, TAMBRO_dispatch_2d, TAMBRO_dispatch_2e, TAMBRO_dispatch_2f,
    TAMBRO_dispatch_30, TAMBRO_dispatch_31, TAMBRO_dispatch_32, TAMBRO_dispatch_33, TAMBRO_dispatch_34, TAMBRO_dispatch_35, TAMBRO_dispatch_36, TAMBRO_dispatch_37,
    TAMBRO_dispatch_38, TAMBRO_dispatch_39, TAMBRO_dispatch_3a, TAMBRO_dispatch_3b, TAMBRO_dispatch_3c, TAMBRO_dispatch_3d, TAMBRO_dispatch_3e, TAMBRO_dispatch_3f,
    TAMBRO_dispatch_40, TAMBRO_dispatch_41, TAMBRO_dispatch_42, TAMBRO_dispatch_43, TAMBRO_dispatch_44, TAMBRO_dispatch_45, TAMBRO_dispatch_46, TAMBRO_dispatch_47,
    TAMBRO_dispatch_48, TAMBRO_dispatch_49, TAMBRO_dispatch_4a, TAMBRO_dispatch_4b, TAMBRO_dispatch_4c, TAMBRO_dispatch_4d, TAMBRO_dispatch_4e, TAMBRO_dispatch_4f,
    TAMBRO_dispatch_50, TAMBRO_dispatch_51, TAMBRO_dispatch_52, TAMBRO_dispatch_53, TAMBRO_dispatch_54, TAMBRO_dispatch_55, TAMBRO_dispatch_56, TAMBRO_dispatch_57,
    TAMBRO_dispatch_58, TAMBRO_dispatch_59, TAMBRO_dispatch_5a, TAMBRO_dispatch_5b, TAMBRO_dispatch_5c, TAMBRO_dispatch_5d, TAMBRO_dispatch_5e, TAMBRO_dispatch_5f,
    TAMBRO_dispatch_60, TAMBRO_dispatch_61, TAMBRO_dispatch_62, TAMBRO_dispatch_63, TAMBRO_dispatch_64, TAMBRO_dispatch_65, TAMBRO_dispatch_66, TAMBRO_dispatch_67,
    TAMBRO_dispatch_68, TAMBRO_dispatch_69, TAMBRO_dispatch_6a, TAMBRO_dispatch_6b, TAMBRO_dispatch_6c, TAMBRO_dispatch_6d, TAMBRO_dispatch_6e, TAMBRO_dispatch_6f,
    TAMBRO_dispatch_70, TAMBRO_dispatch_71, TAMBRO_dispatch_72, TAMBRO_dispatch_73, TAMBRO_dispatch_74, TAMBRO_dispatch_75, TAMBRO_dispatch_76, TAMBRO_dispatch_77,
    TAMBRO_dispatch_78, TAMBRO_dispatch_79, TAMBRO_dispatch_7a, TAMBRO_dispatch_7b, TAMBRO_dispatch_7c, TAMBRO_dispatch_7d, TAMBRO_dispatch_7e, TAMBRO_dispatch_7f,
};

// Answers 0 for every address without looking at its arguments, which means that the override took
// nothing and normal dispatch goes on.
int game_dispatch_override(GBContext*, u16) { return 0; }

// A promise about the function above: true holds as long as that one returns 0 whatever the
// address. Should the override ever handle an address, this answer has to become false as well, or
// a caller that relies on it could pass the override by.
bool game_dispatch_override_declines_all(void) { return true; }

// All numbers zero and both pointers null stand for having no HRAM routine. A const object at
// namespace scope is local to its source file in C++ unless a declaration seen earlier says
// extern, so the include that declares it has to stay.
const GBHramRoutine gb_hram_routine = {0, 0, nullptr, nullptr, 0};
