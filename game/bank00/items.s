; Item effects (bank 0). The object code leaves the code of a taken item in 0xA26C; once per
; in-level frame this applies it and clears it. Called with bank 01 mapped (the in-level frame
; selects it first), whose routine 0x461E changes the player's form.

.bank 0
.data $3439, $3450

.body $3451, $353D
.entry func_3451
item_effects:
    ld a, [$A26C]
    and a
    ret z
    cp $01
    jr nz, .not_1
    ld a, $01               ; form 1
    call $461E
    ld a, $14
    ld [$A470], a
    jp item_form_changed
.not_1:
    cp $02
    jr nz, item_check_3
.assert $346B
    ld a, $01               ; form 3, set up in bank 01, which comes back to 0x3475
    ld hl, $463F
    jp $191A
.org $3475
.entry func_3475
    jp item_form_changed
item_check_3:
    cp $03
    jr nz, .not_3
    ld a, $02               ; form 2
.assert $347E
    call $461E
    ld a, $14
    ld [$A470], a
    jp item_form_changed
.not_3:
    cp $04
    jr nz, .not_4
    ld a, [$A271]           ; a running 0xA279 is reset only when idle
    and a
    jr nz, .set_4
    ld a, [$A272]
    cp $FF
    jr nz, .set_4
    xor a
    ld [$A279], a
.set_4:
    ld a, $04
    ld [$A271], a
    ld a, $40
    ld [$A272], a
    ld a, $04
    ld [$A468], a
    jp item_done
.not_4:
    cp $05
    jr nz, .not_5
    ld a, $09               ; an extra life, 99 at most
    ld [$A460], a
    ld a, [$A22C]
    inc a
    daa
    jr nz, .store_lives
    ld a, $99
.store_lives:
    ld [$A22C], a
    jp item_done
.not_5:
    cp $07
    jr nz, .not_7
    ld a, $15
    ld [$A460], a
    ld a, $FF
    ld [$A2A0], a
    jp item_done
.not_7:
    cp $08
    jr nz, .not_8
    ld a, $14
    ld [$A470], a
    ld a, [$A287]
    or $04
    ld [$A287], a
    jr item_done
.not_8:
    cp $06
    jr nz, .not_6
    ld a, $0C
    ld [$A460], a
    ld [$A24F], a
    xor a
    ld [$A53F], a           ; the sound driver's lowered volume ends
    ld a, [$A201]
    cp $18
    jr nc, item_done
    ld a, $18
    ld [$A201], a
    jr item_done
.not_6:
    cp $09
    jr nz, item_done
    ld a, $07               ; 50 more on the three-digit counter, 999 at most
    ld [$A460], a
    ld a, [$A262]
    add $50
    daa
    ld [$A262], a
    ld a, [$A263]
    adc $00
    ld [$A263], a
    cp $0A
    jr c, item_done
    ld a, $99
    ld [$A262], a
    ld a, $09
    ld [$A263], a
    jr item_done

.assert $3534
item_form_changed:
    ld a, $40
    ld [$A217], a
.assert $3539
item_done:
    xor a
    ld [$A26C], a
    ret
.assert $353E
.endbody
