; Note effects: while a music note sounds, once a frame, its pitch mode (vibrato from the 25th
; frame on, or a fixed detune), a scoop up into the note or a continuous fall, and on the wave
; channel a fade of the output level; then the release of channels 1 and 2 when their release
; frame has come.
;
; HL points at byte 2 of the channel's record (R2); B holds the channel's NRx3 register. A
; frequency is written to NRx3/NRx4 through func_04_5a60, which also keeps it as the channel's
; last frequency for the scoop and the fall to go on from.

.include "../include/hardware.inc"
.include "../include/hram.inc"
.include "../include/sram.inc"
.include "../include/wram.inc"
.bank $04

.body $5815, $5898
; The common exit of the pitch effects 04:5817: HL restored, return.
.entry func_04_5815
    pop hl
    ret
.assert $5817
; Pitch effects of the channel being stepped (vibrato, detune, scoop, fall) and channel 3's fade.
.entry func_04_5817
    push hl
    ld a, [sA450]
    ld b, a
    add a, a
    add a, a
    add a, b
    add a, $0E
    ld b, a                 ; NR13, NR23 or NR33
    push hl
    ld de, $0006
    add hl, de
    ld a, [hl]              ; R8: the pitch mode in the low nibble
    pop hl
    and $0F
    jr z, note_slides
    ld [sA451], a
    ld c, a
    ld a, [sA450]
    cp $04
    jr z, func_04_5815      ; channel 4 has no note effects
    jr note_pitch
note_vibrato:
    jp note_vibrato_far
.unreached $583D, $5853
.org $5854
.assert $5854
note_pitch:
    call func_04_5a55       ; DE = the note's frequency
.assert $5857
    ld a, c
    dec a
    jr z, note_vibrato
    dec de                  ; any other mode: one below the note
    ld h, d
    ld l, e
    ld c, b
.assert $585F
    call func_04_5a60
.assert $5862
; A scoop up into the note, else a fall, else on the wave channel the fade.
note_slides:
    pop hl
    push hl
    ld a, [sA450]
    cp $04
    jr z, func_04_5815
    dec a
    add a, a
    ld c, a                 ; the channel's slot in the two-byte tables
    add a, low(sA51A)
    ld e, a
    ld d, high(sA51A)
    ld a, [de]
    and a
    jp nz, note_scoop
    ld a, c
    add a, low(sA526)
    ld e, a
    ld a, [de]
    and a
    jp nz, note_fall
    ld a, c
    cp $04
    jr nz, func_04_5815
    ld a, [sA50E]
    and a
    jr z, func_04_5815
    cp $02
    jr z, func_04_5815
    ld bc, sA51F
.assert $5893
    call func_04_51b7
.assert $5896
    jp note_fade
.assert $5899
.endbody

.body $5899, $58F6
; The release of channels 1 and 2: at the release frame of a sounding note that no effect holds,
; the release envelope of the release byte's low nibble, restarted at the note's frequency.
.entry func_04_5899
    ld a, [sA41B]
    and a
    jr nz, .channel_2
    ld a, [sA417]
    and a
    jr z, .channel_2
    and $0F
    ld b, a
    ld a, [sA407]
    ld hl, sA41E
    cp [hl]
    jr nz, .channel_2
    ld a, [sA41F]
    bit 7, a
    jr nz, .channel_2
    ld c, low(rNR12)
    ld de, sA41A
.assert $58BD
    call func_04_58e4
.assert $58C0
.channel_2:
    ld a, [sA42B]
    and a
    ret nz
    ld a, [sA427]
    and a
    ret z
    and $0F
    ld b, a
    ld a, [sA408]
    ld hl, sA42E
    cp [hl]
    ret nz
    ld a, [sA42F]
    bit 7, a
    ret nz
    ld c, low(rNR22)
    ld de, sA42A
.assert $58E0
    call func_04_58e4
.assert $58E3
    ret
.assert $58E4
; NRx2 = release envelope B, NRx4 = R10 with the restart bit (DE = R10).
.entry func_04_58e4
    ld hl, $5CAC
    dec b
    push bc
    ld c, b
    ld b, $00
    add hl, bc
    pop bc
    ld a, [hl]
    ld [c], a
    inc c
    inc c
    ld a, [de]
    or $80
    ld [c], a
.assert $58F6
    ret
.assert $58F7
.endbody

; ---- blocks among the sequencer's -------------------------------------------------------------
.unreached $5976, $598D
.unreached $5994, $5994
.body $5995, $59C9
; The wave channel's fade, A = its counter: the output level in steps down to silence.
note_fade:
    ld c, low(rNR32)
    cp $03
    jr z, .level_40
    cp $05
    jr z, .level_60
    cp $07
    jr z, .level_00
    cp $0A
.assert $59A5
    jr z, .level_60
    cp $0D
    jp nz, func_04_5815
    ld a, $02               ; the fade is over for this note
    ld [sA50E], a
.level_00:
    xor a
    jr .level
.level_40:
    ld a, $40
    jr .level
.level_60:
    ld a, $60
.level:
    ld [c], a
    jp func_04_5815
.unreached $59BE, $59C9
.endbody

.unreached $59E6, $59E6

.body $59E7, $59FC
; The fall (DE = its flag): 100 lower every frame, from the note's own frequency in the first.
note_fall:
    ld c, b
    inc e                   ; the fall counter
    ld a, [de]
    and a
    jr z, .first
.assert $59ED
    call func_04_5a7a       ; the last frequency written
.assert $59F0
    jr .fall
.first:
    inc a
    ld [de], a
.assert $59F4
    call func_04_5a55       ; the note's frequency
.assert $59F7
.fall:
    ld hl, -100
.assert $59FA
    add hl, de
    jr note_write
.assert $59FD
.endbody

.unreached $5A16, $5A25
.body $5A26, $5A54
; The scoop (A = its flag): four below the note, then one up each frame to the note.
note_scoop:
    cp $02
.assert $5A28
    jp z, func_04_5815      ; finished for this note
.assert $5A2B
    ld c, b
    ld de, sA51B
.assert $5A2F
    call func_04_5a71       ; the scoop counter k
.assert $5A32
    ld a, [de]
    and a
    jr nz, .counting
    inc a
    ld [de], a
.assert $5A38
    call func_04_5a55       ; the note's frequency
.assert $5A3B
    ld hl, $FFFC
    add hl, de
    jp note_write           ; JP lands the next call at its address
.counting:
    cp $05
    jr z, note_scoop_over
    inc a
    ld [de], a
.assert $5A48
    call func_04_5a7a       ; the last frequency written
.assert $5A4B
    ld hl, $0001
    add hl, de
.assert $5A4F
note_write:
    call func_04_5a60
.assert $5A52
    jp func_04_5815
.assert $5A55
.endbody

.body $5A55, $5AC9
; DE = the note's frequency (R9 and the low nibble of R10), HL = R2 on entry, R10 on return.
.entry func_04_5a55
    ld de, $0007
    add hl, de
    ld e, [hl]
    inc hl
    ld a, [hl]
    and $0F
    ld d, a
    ret
.assert $5A60
; The frequency HL to NRx3 (C) and NRx4 (without restart or length), kept as the channel's last.
.entry func_04_5a60
    ld de, sA514
.assert $5A63
    call func_04_5a71
.assert $5A66
    ld a, l
    ld [c], a
    ld [de], a
    inc c
    inc e
    ld a, h
    and $0F
    ld [c], a
    ld [de], a
    ret
.assert $5A71
; DE = the channel's slot in a table of two bytes per channel (E alone advancing).
.entry func_04_5a71
    ld a, [sA450]
    dec a
    sla a
    add a, e
    ld e, a
.assert $5A79
    ret
.assert $5A7A
; DE = the channel's last frequency written.
.entry func_04_5a7a
    ld de, sA514
.assert $5A7D
    call func_04_5a71
.assert $5A80
    ld a, [de]
    ld l, a
    inc e
    ld a, [de]
    ld d, a
    ld e, l
    ret
.assert $5A87
; Vibrato (HL = R10, DE = the note's frequency): a counter runs from the note's start; from its
; 25th frame on, 20 offsets follow one per frame, over and over.
note_vibrato_far:
    push de
    ld de, sA520
.assert $5A8B
    call func_04_5a71
.assert $5A8E
    ld a, [de]
    inc a
    cp $2D
    jr nz, .counted
    ld a, $19
.counted:
    ld [de], a
    inc e                   ; the started flag
    cp $19
    jr nz, .started
    ld a, $01
    ld [de], a
.started:
    ld a, [de]
    dec e
    and a
    jr z, .quiet
    ld a, [de]
    sub $19
    add a, a
    add a, low($5ACC)
    ld l, a
    ld h, high($5ACC)
    ld a, [hl+]
    ld d, a
    ld e, [hl]              ; the offset, high byte first
    pop hl
    add hl, de
    ld c, b
.assert $5AB3
    call func_04_5a60
.assert $5AB6
    jp note_slides
.quiet:
    pop de
    jp note_slides
.assert $5ABD
; The scoop reaches the note (k = 5): finished for this note.
note_scoop_over:
    xor a
    ld [de], a
    dec e
    ld a, $02
    ld [de], a
    jp func_04_5815
.unreached $5AC6, $5AC9
.endbody

.unreached $5ACA, $5ACB
; The vibrato offsets, the note frequencies, and the song data with its wave patterns, the
; noise instruments and the release envelopes.
.data $5ACC, $5AF3
.data $5AF4, $5B33
.data $5B34, $7F5D
