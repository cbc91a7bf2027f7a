; The player's damage and fall-out. A hit requested in 0xA224 costs a form; in the smallest form,
; or when fatal (0x80), the fall-out starts (0xA224 = 0xFF) and the in-level frame then steps it
; once per frame until the player has dropped below the screen.

.include "../include/hardware.inc"
.include "../include/hram.inc"
.include "../include/sram.inc"
.include "../include/wram.inc"
.bank 0

; One frame of the fall-out: the step of the phase's table entry on the low byte of Y only, the
; player's fall-out sprite, then the next phase (the last one repeats) or, once the sprite is in
; screen rows 0xB0-0xBF, the lost life (state 9 after 0xC0 frames).
.body $315C, $319E
.entry func_315c
    ld a, [sA201]
    ld e, a
    ld d, $00
    ld hl, fall_steps
    add hl, de
    ld a, [hl]
    ld b, a
    ldh a, [hFFC0]
    add b
    ldh [hFFC0], a
    ld a, $01
    ldh [hFFBB], a
.assert $3171
    call func_2d15
.assert $3174
    ld a, [sA23B]
    and $F0
    cp $B0
    jr z, .out
    ld a, [sA201]
    dec a
    ret z
    ld [sA201], a
    ret
.out:
    ld a, $02
    ld [sA468], a
    xor a
    ld [sA216], a
    ld [sA217], a
    ld [sA267], a
    ld a, $C0
    ld [sA266], a
    ld a, $09
    ldh [hFF9B], a
    ret
.assert $319F
.endbody

; The damage request: a smaller form with the invulnerability countdown, or the fall-out. The
; long jumps land the call of bank 01's form change at 0x31C8.
.body $319F, $31DF
.entry func_319f
    ld a, [sA224]
    and a
    ret z
    cp $80
    jp z, .fall
    ld a, [sA216]
    and a
    jp z, .fall
    cp $01
    jp nz, .smaller
    xor a
    ld [sA224], a
    ld [sA216], a
    ld a, $80
    ld [sA217], a
    ret
.smaller:
    xor a
    ld [sA224], a
    ld a, $01               ; form 1, with its tiles, from bank 01 (mapped in the player frame)
.assert $31C8
    call func_01_461e
.assert $31CB
    ld a, $80
    ld [sA217], a
    ret
.fall:
.assert $31D1
    ld a, $FF
    ld [sA224], a
    xor a
    ld [sA222], a
    ld a, $5F
    ld [sA201], a
    ret
.assert $31E0
.endbody

; The fall-out from a later phase; nothing in the game calls it.
.body $31E0, $31EE
.entry func_31e0
    ld a, $FF
    ld [sA224], a
    xor a
    ld [sA222], a
    ld a, $17
    ld [sA201], a
    ret
.assert $31EF
.endbody

; The fall-out's vertical steps, one signed byte per phase (entries 1-0x5F are used).
fall_steps equ $31EF
.data $31EF, $324E
