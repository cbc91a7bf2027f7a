; The sprite palette fade of game state 0x17 and the two switches between the player's sprite
; tile sets.

.include "../include/hardware.inc"
.include "../include/hram.inc"
.include "../include/sram.inc"
.include "../include/wram.inc"
.bank $01

; Two bytes before the fade are not code.
.data $45C6, $45C7

; Colour 3 of sprite palette 0 follows the countdown: light grey, dark grey and black on the way
; down, dark grey, light grey and white at the end; other counts leave it. Then the metasprite of
; hFFC4-hFFC6 is drawn.
.body $45C8, $4659
.entry func_01_45c8
    ld a, [sA266]
    cp $3F
    jr z, .light_grey
    cp $39
    jr z, .dark_grey
    cp $33
    jr z, .black
    cp $0C
    jr z, .dark_grey
    cp $06
    jr z, .light_grey
    and a
    jr z, .white
    jr .draw
.light_grey:
    ld a, $86               ; sprite palette 0, colour 3, auto-increment
    ldh [rOCPS], a
    ld a, $B5
    ldh [rOCPD], a
    ld a, $56
    ldh [rOCPD], a
    jr .draw
.dark_grey:
    ld a, $86
    ldh [rOCPS], a
    ld a, $4A
    ldh [rOCPD], a
    ld a, $29
    ldh [rOCPD], a
    jr .draw
.black:
    ld a, $86
    ldh [rOCPS], a
    ld a, $00
    ldh [rOCPD], a
    ld a, $00
    ldh [rOCPD], a
    jr .draw
.white:
    ld a, $86
    ldh [rOCPS], a
    ld a, $FF
    ldh [rOCPD], a
    ld a, $7F
    ldh [rOCPD], a
.draw:
.assert $461A
    call func_2cf4          ; the metasprite drawer, through bank 0
.assert $461D
    ret

; A = the player's new form, stored in sA216. Form 3 uses the second sprite tile set (low nibble
; of sA21A = 1), the others the first; the colour layer copies the set at the next VBlank.
.assert $461E
.entry func_01_461e
    ld [sA216], a
    cp $03
    jr z, .second_set
    ld a, [sA21A]
    and $F0
    ld [sA21A], a
    jr .request
.second_set:
    ld a, [sA21A]
    and $F0
    add $01                 ; ADD rather than INC (lands 0x463F)
    ld [sA21A], a
.request:
    ld a, $07
    ld [hFFF8], a           ; the absolute store
    ret

; Form 3 from an item, with its sound; reached by far jump, it goes back to the home bank's item
; code at 0x3475.
.assert $463F
.entry func_01_463f
    ld a, $03
    ld [sA216], a
    ld a, [sA21A]
    and $F0
    inc a
    ld [sA21A], a
    ld a, $14
    ld [sA470], a
    ld a, $07
    ld [hFFF8], a
    jp func_3475
.assert $465A
.endbody
