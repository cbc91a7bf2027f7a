; The award tails: after the award routine (0x4917 on the crane and ladder screens, 0x4DC7 in
; the bonus games) a new form is stored with its tile set and metasprite number, and colour
; request 7 reloads the form's tiles at the next VBlank. The pose table of the prize display.

.include "../include/hardware.inc"
.include "../include/hram.inc"
.include "../include/sram.inc"
.include "../include/wram.inc"
.bank $18

.org $7248
; The crane's award (18:4917), then the set-up of a new form's graphics by sA7A8.
.entry func_18_7248
.org $725B
; The bonus games' award (18:4DC7), then the set-up of a new form's graphics by sA7A8.
.entry func_18_725b
.org $7240
; The ladder's award (18:4917), then the set-up of the form after it (sA7AC).
.entry func_18_7240
.body $7240, $729E
    call func_18_4917       ; the form after the award is the form itself
.assert $7243
    ld a, [sA7AC]
    jr .by_form
.assert $7248
    call func_18_4917       ; crane kinds 0, 1, 2 give forms 1, 3, 2
.assert $724B
    ld a, [sA7A8]
    cp $00
    jr z, .form_1
    cp $01
    jr z, .form_3
    cp $02
    jr z, .form_2
.assert $725A
    ret
.assert $725B
    call func_18_4dc7       ; bonus-game indices 1, 2, 3 are the forms
.assert $725E
    ld a, [sA7A8]
    cp $00
.assert $7263
    ret z
.assert $7264
.by_form:
    cp $01
    jr z, .form_1
    cp $02
    jr z, .form_2
    cp $03
    jr z, .form_3
.assert $7270
    ret
.assert $7271
.form_1:
    ld a, $01
    ld [sA216], a
    xor a
    ld [sA21A], a
    jr .reload
.assert $727C
.form_2:
    ld a, $02
    ld [sA216], a
    ld a, $45
    ldh [hFFC6], a
    xor a
    ld [sA21A], a
    jr .reload
.assert $728B
.form_3:
    ld a, $03
    ld [sA216], a
    ld a, $70
    ldh [hFFC6], a
    ld a, $01
    ld [sA21A], a
.assert $7299
.reload:
    ld a, $07
    ld [hFFF8], a           ; three-byte form
.assert $729E
    ret
.endbody

; HL = the pose table of the prize display: its own while the form is 2.
.body $729F, $72AD
.entry func_18_729f
    ld a, [sA216]
    cp $02
    jr z, .form_2
    ld hl, $72B2
.assert $72A9
    ret
.assert $72AA
.form_2:
    ld hl, $72AE
.assert $72AD
    ret
.endbody

; The two pose tables (neutral pose, then forms 1-3).
.data $72AE, $72B5
; The rest of the bank.
.data $72B6, $7FFF
