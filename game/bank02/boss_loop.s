; Boss fights: the object table in its second mode. Slot 0 and the sAFC1 slots after it hold the
; parts of a boss, each with a part kind that selects its handler; the parts move in screen
; coordinates and the boss has one hit-point counter, which only hits on the part in slot 0 lower.

.include "../include/hardware.inc"
.include "../include/hram.inc"
.include "../include/sram.inc"
.include "../include/wram.inc"
.bank $02

; Set-up at the start of a fight (entered by a jump from the home bank, with the LCD off): the
; engine variables and the object table cleared, the fight chosen, its parts written.
.body $4D9C, $4DA8
.entry func_02_4d9c
    call func_3a28
.assert $4D9F
    call func_3a00
.assert $4DA2
    call func_02_4dfd
.assert $4DA5
    call func_02_4e6c
.assert $4DA8
    ret
.endbody

; Once per frame in a fight: every part in the slots 0 to sAFC1 (counted at the start, so a part
; created in this pass runs from the next one) is loaded, run, drawn and saved.
.body $4DA9, $4DFC
.entry func_02_4da9
    ld a, [sAFC1]
    inc a
    ld [sAFC2], a
    ld a, $AD
    ld [sAF28], a
    xor a
    ld [sAF29], a
    ld hl, hFFF0
    inc [hl]
boss_loop_slot:
    xor a
    ld [sAF3E], a
    ld [sAFC3], a
    ld [MBC_RAM_BANK_5290], a   ; RAM bank 0 stays mapped
    jr boss_loop_run
.assert $4DC9
; One part: nothing for an empty slot (kind 0); else its handler, the boss bank draws it, its
; events are cleared and the record goes back with the boss fights' contact box.
.entry func_02_4dc9
    call func_02_41a7
    ldh a, [hFFD5]
    and a
    ret z
    call func_02_52df
.assert $4DD3
    call func_3a14
.assert $4DD6
    xor a
    ldh [hFFE7], a
    call func_02_5048
    call func_02_41bd
    ret
boss_loop_run:
    call func_02_4dc9
    ld hl, sAFC2
    dec [hl]
    ret z
    ld hl, sAF28
    ld a, [hl+]
    ld l, [hl]
    ld h, a
    ld de, $0020
    add hl, de
    ld a, h
    ld [sAF28], a
    ld a, l
    ld [sAF29], a
    jp boss_loop_slot   ; JP: lands the fight choice at 0x4DFD
.assert $4DFD
.endbody

; The fight: the boss index from the level (the last boss for any other level) plus the phase
; sA2DC, then the fight's record: the number of further parts, the hit points and the shape of a
; beaten part. The level numbers are operands that other code reads as bytes (0x4E03 ...).
.body $4DFD, $4E3E
.entry func_02_4dfd
    ld a, [sA269]
    ld b, $00
.assert $4E02
    cp $05
    jr z, .found
    inc b
.assert $4E07
    cp $09
    jr z, .found
    inc b
.assert $4E0C
    cp $0D
    jr z, .found
    inc b
.assert $4E11
    cp $10
    jr z, .found
    inc b
.assert $4E16
    cp $13
    jr z, .found
    inc b
.assert $4E1B
    cp $17
    jr z, .found
    inc b
.found:
    ld a, [sA2DC]
    add a, b
    ld [sAFC0], a
    ld a, $50
    ld [sAFCD], a
    ld hl, $4E3F
    call func_02_504e
    ld a, [hl+]
    ld [sAFC1], a
    ld a, [hl+]
    ld [sAFC5], a
    ld a, [hl]
    ld [sAFCA], a
    ret
.assert $4E3F
.endbody

; Nine pointers by boss index to the 3-byte fight records that follow them.
.data $4E3F, $4E6B

; The parts' start records: 18 bytes each, written to slot bytes 5-22 (kind to box) of slot 0
; and of the sAFC1 slots after it.
.body $4E6C, $4E99
.entry func_02_4e6c
    ld hl, $4E9A
    call func_02_504e
    ld de, sAD05
    ld b, $12
    call func_3caa
    ld a, [sAFC1]
    and a
    ret z
    ld c, a
    ld hl, $4EAC
    call func_02_504e
    ld de, sAD25
.part:
    ld b, $12
    call func_3caa          ; HL runs on to the next record
    ld a, e
    add a, $0E          ; byte 5 of the next slot
    ld e, a
    ld a, d
    adc a, $00
    ld d, a
    dec c
    jr nz, .part
    ret
.assert $4E9A
.endbody

; Pointers by boss index to the start record of slot 0 and to the records of the other parts,
; and the start records.
.data $4E9A, $5047

; HL = the little-endian word at HL + 2 x boss index.
.body $504E, $505A
.entry func_02_504e
    ld a, [sAFC0]
    sla a
    ld e, a
    ld d, $00
    add hl, de
    ld a, [hl+]
    ld h, [hl]
    ld l, a
    ret
.assert $505B
.endbody

; The boss fights' box pointers by shape number and their box records.
.data $505B, $5284

; Hit processing, first in every part handler. A stomp (before a projectile) or a projectile hit
; marks the part hit; on slot 0 it also costs the boss 2 or 1 hit points. Used up (0, or the
; stomp's subtraction going below 0) the boss is beaten; the ordinary bosses 0-5 also start the
; countdown of 0x0280 frames.
.body $5285, $52E7
.also $5322, $5322
.entry func_02_5285
    ldh a, [hFFE7]
    bit 0, a
    jr z, .projectile
    ld a, $01
    ld [sAF3E], a
    ld [sAFC3], a
    ld a, [sAF29]
    and a
    ret nz
    ld a, $13
    ld [sA460], a
    ld a, [sAFC5]
    sub $02
    ld [sAFC5], a
    jr c, .beaten
    jr .used_up
.projectile:
    bit 1, a
    ret z
    ld a, $01
    ld [sAF3E], a
    ld a, [sAF29]
    and a
    ret nz              ; not slot 0: no damage
    ld a, $09
    ld [sA470], a
    ld a, [sAFC5]
    sub $01             ; SUB rather than DEC: lands the handler dispatch at 0x52DF
    ld [sAFC5], a
.used_up:
    ret nz
.beaten:
    ld a, $01
    ld [sAF26], a
    ld a, [sAFC0]
    cp $06
    ret nc
    ld a, $02
    ld [sA267], a
    ld a, $80
    ld [sA266], a
    ld a, $01
    ld [sA2E3], a
    ret
.assert $52DF
; The current part's handler by its kind, unless the handlers are stopped (sA224 = 0xFF).
.entry func_02_52df
    ld a, [sA224]
    cp $FF
    ret z
    ldh a, [hFFD5]
.assert $52E7
    rst $28
.assert $52E8
; The handler table (below) ends with a lone RET of its own.
.org $5322
.entry func_02_5322
    ret
.endbody

; The handler table: one little-endian pointer per part kind (no bound).
.data $52E8, $5321
