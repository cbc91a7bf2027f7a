; The step routines that the three effect engines, the pause jingle and the music start share:
; the table lookup, the frame countdown and step counter, the step-record writers, the repeat
; counters, the frequency copies and slides, and the wave-pattern load.
;
; An engine passes the address of its frame countdown in DE and of its step counter in BC. A
; step record holds the values of one channel's registers in register order, then the number
; of frames the step lasts.

.include "../include/hardware.inc"
.include "../include/hram.inc"
.include "../include/sram.inc"
.include "../include/wram.inc"
.bank $04

.body $51A6, $5243
; HL = entry A (counting from 1) of the word table at HL, also in BC; A = the doubled index.
.entry func_04_51a6
    dec a
    sla a
    ld c, a
    ld b, $00
    add hl, bc
    ld c, [hl]
    inc hl
    ld b, [hl]
    ld h, b
    ld l, c
    ret
.assert $51B3
; The frame countdown at DE, one down; Z when the step has run out.
.entry func_04_51b3
    ld a, [de]
    dec a
    ld [de], a
    ret
.assert $51B7
; The step counter at BC, one up.
.entry func_04_51b7
    ld a, [bc]
    inc a
    ld [bc], a
    ret
.assert $51BB
; Step records of channels 1 to 4: the registers from the lowest up (so the restart in NRx4
; comes last), then the duration into the countdown at DE.
.entry func_04_51bb
    ld b, $05
    ld c, low(rNR10)
    jr func_04_51d3
.assert $51C1
; Channel-2 step record: 4 bytes to rNR21-rNR24, the duration to (DE).
.entry func_04_51c1
    ld b, $04
    ld c, low(rNR21)
    jr func_04_51d3
.assert $51C7
; Channel-3 step record: 5 bytes to rNR30-rNR34, the duration to (DE).
.entry func_04_51c7
    ld b, $05
    ld c, low(rNR30)
    jr func_04_51d3
.assert $51CD
; Channel-4 step record: 4 bytes to rNR41-rNR44, the duration to (DE).
.entry func_04_51cd
    ld b, $04
    ld c, low(rNR41)
    jr func_04_51d3
.assert $51D3
; B bytes from HL to the registers from 0xFF00 + C on, then the next byte to (DE); HL is left
; at that byte.
.entry func_04_51d3
    ld a, [hl+]
    ld [c], a
    inc c
    dec b
    jr nz, func_04_51d3
    ld a, [hl]
.assert $51DA
; Stores A at (DE): a step's duration.
.entry func_04_51da
    ld [de], a
    ret
.assert $51DC
; Repeat counters of channel 1 and of the wave channel; the flags of the decrement reach the
; caller.
.entry func_04_51dc
    push de
    ld de, sA52D
    jr repeat_count
.assert $51E2
.unreached $51E2, $51E7
.org $51E8
.assert $51E8
; Counts group 2's repeat counter sA52F down; Z when it reaches 0.
.entry func_04_51e8
    push de
    ld de, sA52F
    jr repeat_count
.assert $51EE
.unreached $51EE, $51F3
.org $51F4
.assert $51F4
repeat_count:
    call func_04_51b3
.assert $51F7
    pop de
    ret
.assert $51F9
; The frequency of a step record (its NRx3 byte and the low nibble of its NRx4 byte) as the
; base of a slide, for channel 1 and for the wave channel.
.entry func_04_51f9
    push de
    ld de, sA531
    jr frequency_copy
.assert $51FF
; Group 2's frequency copy from a channel-3 record: sA533 = byte 3, sA534 = byte 4 AND 0x0F.
.entry func_04_51ff
    push de
    ld de, sA533
    jr frequency_copy       ; kept as a jump like its twin
.assert $5205
frequency_copy:
    push hl
    inc hl
    inc hl
    inc hl
    ld a, [hl]
    ld [de], a
    inc hl
    inc e
    ld a, [hl]
    and $0F                 ; no restart or length bits in the copy
    ld [de], a
    pop hl
    pop de
    ret
.assert $5214
; One slide step: the delta of step (BC) from the big-endian table at HL is added to the
; frequency copy, which goes to NRx3 and NRx4. The high byte is written unmasked.
.entry func_04_5214
    push de
    ld de, sA532
    ld a, [bc]
    ld c, low(rNR13)
    push bc
    jr slide_step
.assert $521E
; Group 2's slide step: the table's offset added to sA533/sA534, written to rNR33/rNR34.
.entry func_04_521e
    push de
    ld de, sA534
    ld a, [bc]
    ld c, low(rNR33)
    push bc
    jr slide_step           ; kept as a jump like its twin
.assert $5228
slide_step:
    dec a
    sla a
    ld c, a
    ld b, $00
    add hl, bc
    ld a, [hl+]
    ld b, a
    ld a, [hl]
    ld c, a
    ld a, [de]
    ld h, a
    dec e
    ld a, [de]
    ld l, a
    add hl, bc
    pop bc
    ld a, l
    ld [c], a
    ld [de], a
    inc c
    inc e
    ld a, h
    ld [c], a
    ld [de], a
    pop de
    ret
.assert $5244
.endbody

; The song table: the header address of each of the 42 songs.
.data $5244, $5297

.body $5298, $52B3
; The song-table lookup of the music start: as func_04_51a6, with A = the entry's high byte.
.entry func_04_5298
    dec a
    sla a
    ld c, a
    ld b, $00
    add hl, bc
    ld c, [hl]
    inc hl
    ld a, [hl]
    ld b, a
    inc e
    ld h, b
    ld l, c
    ret
.assert $52A7
; A wave pattern of 16 bytes from HL into wave RAM; the callers have switched the DAC off.
.entry func_04_52a7
    push bc
    ld c, low(rWAVE)
.copy:
    ld a, [hl+]
    ld [c], a
    inc c
    ld a, c
    cp low(rWAVE) + $10
    jr nz, .copy
    pop bc
    ret
.assert $52B4
.endbody
