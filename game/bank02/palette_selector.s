; The level's sprite-palette and sprite-tile selector, reached by a far jump from the home bank:
; the level number, matched against the level numbers of the boss-fight choice (read as bytes of
; that code), goes to sA1CC before the far jump on to the palette hook of bank 36.

.include "../include/hardware.inc"
.include "../include/hram.inc"
.include "../include/sram.inc"
.include "../include/wram.inc"
.bank $02

.body $7500, $7553
; The boss levels' OBJ palette selector sA1CC from the level number, then on to 36:7654.
.entry func_02_7500
    ld a, [sA269]
    ld b, a
    ; JP Z in the six tests: they land the far jump at 0x754C
    ld a, [$4E03]
    cp b
    jp z, .level_05
    ld a, [$4E08]
    cp b
    jp z, .level_09
    ld a, [$4E0D]
    cp b
    jp z, .level_0d
    ld a, [$4E12]
    cp b
    jp z, .level_10
    ld a, [$4E17]
    cp b
    jp z, .level_13
    ld a, [$4E1C]
    cp b
    jp z, .level_17
    ld a, [sA269]
    jr .store
.level_05:
    ld a, $05
    jr .store
.level_09:
    ld a, $09
    jr .store
.level_0d:
    ld a, $0D
    jr .store
.level_10:
    ld a, $10
    jr .store
.level_13:
    ld a, $13
    jr .store
.level_17:
    ld a, $17
.store:
    ld [sA1CC], a
.assert $754C
    ld a, $36
    ld hl, $7654
    jp func_191a
.assert $7554
.endbody
