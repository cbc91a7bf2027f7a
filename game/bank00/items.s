; Item effects (bank 0). The object code leaves the code of a taken item in 0xA26C; once per
; in-level frame this applies it and clears it. Called with bank 01 mapped (the in-level frame
; selects it first), whose routine 0x461E changes the player's form.

.include "../include/hardware.inc"
.include "../include/hram.inc"
.include "../include/sram.inc"
.include "../include/wram.inc"
.bank 0
.data $3439, $3450

.body $3451, $353D
; The effect of the item the player took (sA26C): form changes, counters, protection, sounds.
.entry func_3451
    ld a, [sA26C]
    and a
    ret z
    cp $01
    jr nz, .not_1
    ld a, $01               ; form 1
    call func_01_461e
    ld a, $14
    ld [sA470], a
    jp item_form_changed
.not_1:
    cp $02
    jr nz, item_check_3
.assert $346B
    ld a, $01               ; form 3, set up in bank 01, which comes back to 0x3475
    ld hl, func_01_463f
    jp func_191a
.assert $3473
; Nothing reaches the two bytes after the far jump.
.unreached $3473, $3474
.org $3475
; Back from 01:463F after a change of form: protection timer 0x40, the item done.
.entry func_3475
    jp item_form_changed
item_check_3:
    cp $03
    jr nz, .not_3
    ld a, $02               ; form 2
.assert $347E
    call func_01_461e
    ld a, $14
    ld [sA470], a
    jp item_form_changed
.not_3:
    cp $04
    jr nz, .not_4
    ld a, [sA271]           ; a running 0xA279 is reset only when idle
    and a
    jr nz, .set_4
    ld a, [sA272]
    cp $FF
    jr nz, .set_4
    xor a
    ld [sA279], a
.set_4:
    ld a, $04
    ld [sA271], a
    ld a, $40
    ld [sA272], a
    ld a, $04
    ld [sA468], a
    jp item_done
.not_4:
    cp $05
    jr nz, .not_5
    ld a, $09               ; an extra life, 99 at most
    ld [sA460], a
    ld a, [sA22C]
    inc a
    daa
    jr nz, .store_lives
    ld a, $99
.store_lives:
    ld [sA22C], a
    jp item_done
.not_5:
    cp $07
    jr nz, .not_7
    ld a, $15
    ld [sA460], a
    ld a, $FF
    ld [sA2A0], a
    jp item_done
.not_7:
    cp $08
    jr nz, .not_8
    ld a, $14
    ld [sA470], a
    ld a, [sA287]
    or $04
    ld [sA287], a
    jr item_done
.not_8:
    cp $06
    jr nz, .not_6
    ld a, $0C
    ld [sA460], a
    ld [sA24F], a
    xor a
    ld [sA53F], a           ; the sound driver's lowered volume ends
    ld a, [sA201]
    cp $18
    jr nc, item_done
    ld a, $18
    ld [sA201], a
    jr item_done
.not_6:
    cp $09
    jr nz, item_done
    ld a, $07               ; 50 more on the three-digit counter, 999 at most
    ld [sA460], a
    ld a, [sA262]
    add $50
    daa
    ld [sA262], a
    ld a, [sA263]
    adc $00
    ld [sA263], a
    cp $0A
    jr c, item_done
    ld a, $99
    ld [sA262], a
    ld a, $09
    ld [sA263], a
    jr item_done

.assert $3534
item_form_changed:
    ld a, $40
    ld [sA217], a
.assert $3539
item_done:
    xor a
    ld [sA26C], a
    ret
.assert $353E
.endbody
