; Game states 0x15 to 0x18, each one pass of the main loop: after a save slot is chosen (0x15),
; after a save or a bank-0C countdown (0x16, and its short screen 0x17), and at the end of a level
; (0x18).

.include "../include/hardware.inc"
.include "../include/hram.inc"
.include "../include/sram.inc"
.include "../include/wram.inc"
.bank 0

; State 0x15: the chosen slot starts in the smallest form; on to state 0x14.
.body $353E, $3546
.entry func_353e
    xor a
    ld [sA216], a
    ld a, $14
    ldh [hFF9B], a
    ret
.assert $3547
.endbody

; State 0x18: wait out the countdown a frame at a time (returning once the LCD has started the
; next frame), then count the cleared level unless the level forbids it, and on to state 0x14.
.body $3547, $3572
.entry func_3547
    ld a, [sA266]
    ld b, a
    ld a, [sA267]
    or b
    jr z, .done
.wait_line:
    ldh a, [rLY]
    cp $50
    jr nc, .wait_line
    ret
.done:
    ld a, [sA27D]
    bit 7, a
    jr nz, .next
    ld a, [sA2B4]
    and a
    jr nz, .next
    ld a, [sA2C5]
    add $01
    daa
    ld [sA2C5], a
.next:
    ld a, $14
    ldh [hFF9B], a
    ret
.assert $3573
.endbody

; State 0x16: state 0x1B when there is no level to go to, the level header (0x0B) unless the
; short screen is wanted; else its tiles from bank 0x1A, the palettes, the LCD on again and 64
; frames of state 0x17.
.body $3573, $35CC
.entry func_3573
    ld a, [sA269]
    cp $FF
    jr nz, .level
.assert $357A
    ld a, $1B
    ldh [hFF9B], a
    ret
.level:
    ld a, [sA2E4]
    cp $01
    jr z, .screen
    ld a, $0B
    ldh [hFF9B], a
    ret
.screen:
    ld a, $D0
    ld [sA27F], a
    call func_0348
.assert $3593
    ld a, $1A
    ld [sA24E], a
    ld [MBC_BANK], a
    ld hl, $4656
    ld bc, $0300
    ld de, $8800
    call func_0336
.assert $35A7
    call func_2d41          ; sprite buffer cleared, bank 01 left mapped
.assert $35AA
    ld a, $E0
    ld [sA27E], a
    ld a, $D2
    ld [sA27F], a
    ld a, $39
    ld [sA280], a
    ld a, $E2
    ldh [rLCDC], a
    ld a, $00
    ld [sA267], a
    ld a, $40
    ld [sA266], a
    ldh a, [hFF9B]
    inc a
    ldh [hFF9B], a
    ret
.assert $35CD
.endbody

; State 0x17: the screen's sprite, its colour following the countdown, until the countdown ends.
.body $35CD, $35E9
.entry func_35cd
    ld a, $50
    ldh [hFFC4], a
    ld a, $34
    ldh [hFFC5], a
    ld a, $F0
    ldh [hFFC6], a
.assert $35D9
    call func_01_45c8
.assert $35DC
    ld a, [sA266]
    ld b, a
    ld a, [sA267]
    or b
    ret nz
    ld a, $0B
    ldh [hFF9B], a
    ret
.assert $35EA
.endbody
