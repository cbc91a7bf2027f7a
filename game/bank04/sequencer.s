; The music sequencer: once a music frame it advances the panning cycle and steps the four
; channel records of the current song. A channel whose note runs on gets its note effects; one
; whose note has run out reads the next events of its pattern (commands, then one note or rest)
; and starts the note on its registers, unless a sound effect holds the channel. A pattern's
; end moves to the next entry of the channel's order list; the end of an order list ends the
; song.
;
; While a channel's events are read HL points at byte 4 of its record (the event position),
; and the event byte is in A and B. Record bytes: 0-1 order-list position, 2 frames left, 3 note
; length, 4-5 event position, 6-8 instrument, 9-10 frequency, 11 rest flag, 12-13 loop start,
; 14 note age, 15 held flag and loop counter.

.include "../include/hardware.inc"
.include "../include/hram.inc"
.include "../include/sram.inc"
.include "../include/wram.inc"
.bank $04

.body $54FE, $5545
; One operand of the instrument command (in A and B) into the record at ++DE, unless the
; operands are only to be read over (sA48D), then past it.
instrument_operand:
    inc e
    ld a, [sA48D]
    and a
    jr nz, .kept
    ld a, b
    ld [de], a
.kept:
    jp func_04_5546
.assert $550A
; Event 0x9D b1 b2 b3: the channel's instrument. On the wave channel b1/b2 is the address of
; the wave pattern, which goes to wave RAM unless a wave-channel effect plays.
seq_instrument:
    call func_04_5546
.assert $550D
    ld d, h
    ld e, l
    inc e                   ; R5: the operands go to R6-R8
.assert $5510
    call func_04_555b
.assert $5513
    call instrument_operand
.assert $5516
    push bc
.assert $5517
    call func_04_555b
.assert $551A
    call instrument_operand
.assert $551D
    push bc
.assert $551E
    call func_04_555b
.assert $5521
    call instrument_operand
.assert $5524
    ld a, [sA450]
    cp $03
    jp nz, .no_wave         ; JP lands the wave load's call at its address
    ld a, [sA471]
    and a
    jr z, .wave
.no_wave:
    pop bc
    pop bc
.to_read:
    jp seq_read
.wave:
    pop de                  ; D = b2
    pop bc                  ; B = b1
    xor a
    ld c, low(rNR30)
    ld [c], a
    push hl
    ld h, d
    ld l, b
.assert $5540
    call func_04_52a7
.assert $5543
    pop hl
    jr .to_read
.assert $5546
.endbody

; ---- the event-pointer routines -------------------------------------------------------------
.body $5546, $5561
; The little-endian pointer at HL, one up.
.entry func_04_5546
    push bc
    ld bc, $0001
    ld a, [hl]
    add a, c
    ld [hl+], a
    ld a, [hl]
    adc a, b
    ld [hl-], a
    pop bc
    ret
.assert $5552
; The little-endian pointer at HL, two up.
.entry func_04_5552
    ld a, [hl]
    add a, $02
    ld [hl+], a
    ld a, [hl]
    adc a, $00
    ld [hl-], a
    ret
.assert $555B
; A = B = the byte the pointer at HL addresses; C = the pointer's low byte.
.entry func_04_555b
    ld c, [hl]
    inc hl
    ld b, [hl]
    dec hl
    ld a, [bc]
    ld b, a
.assert $5561
    ret
.assert $5562
.endbody

; ---- commands -------------------------------------------------------------------------------
.body $5562, $5637
seq_fall_off:
    ld c, $00
    jp seq_fall
seq_scoop_off:
    ld c, $00
    jp seq_scoop
; Events 0x99 and 0x9A: the fade of the wave channel's level on and off.
seq_fade_on:
    ld a, $01
    ld [sA50E], a
    jr seq_to_next
seq_fade_off:
    xor a
    ld [sA50E], a
    jp seq_next             ; JP lands the loop end's call at its address
seq_loop_over:
    pop hl
seq_to_next:
    jp seq_next
; Event 0x9C: the end of a loop. The counter in R15 counts down; while passes are left the
; events from the loop start are read again.
seq_loop_end:
    push hl
    ld d, h
    ld e, l
    ld a, l
    add a, $0B
    ld l, a                 ; R15
    dec [hl]
    ld a, [hl]
    and $7F
    jr z, seq_loop_over
    dec l
    dec l
    dec l                   ; R12
.assert $558E
    call func_04_5454
.assert $5591
    pop hl
.assert $5592
    call func_04_555b
.assert $5595
    jp seq_dispatch
; Events 0x95-0x98: a channel's scoop or fall on (C = 1) or off (C = 0).
seq_scoop_on:
    ld c, $01
    jr seq_scoop
.assert $559C
seq_fall:
    ld de, sA526
.assert $559F
    call func_04_5a71
.assert $55A2
    jr seq_flag_store
seq_scoop:
    ld de, sA51A
.assert $55A7
    call func_04_5a71
.assert $55AA
seq_flag_store:
    ld a, c
    ld [de], a
    jp seq_next
seq_fall_on:
    ld c, $01
    jr seq_fall
.assert $55B3
; Event 0x9B n: a loop start; n is added to the counter in R15, and the position after it is
; kept in R12-R13.
seq_loop_start:
    ld d, h
    ld a, l
    add a, $08
    ld e, a                 ; R12
.assert $55B8
    call func_04_5546
.assert $55BB
    call func_04_555b
.assert $55BE
    ld c, b
.assert $55BF
    call func_04_5546
.assert $55C2
    call func_04_5454
.assert $55C5
    inc e
    inc e                   ; R15
    ld a, [de]
    or c
    ld [de], a
    dec l
    dec l
    jp seq_read
.assert $55CF
; A channel's order list has ended (A = 0): the song is over, and so is this music frame.
seq_song_end:
    ld [sA469], a
.assert $55D2
    call func_04_7f5e
.assert $55D5
    ret
.assert $55D6
; Event 0x9E lo hi: the note-length table.
seq_note_table:
    call func_04_5546
.assert $55D9
    call func_04_555b
.assert $55DC
    ld [sA401], a
.assert $55DF
    call func_04_5546
.assert $55E2
    call func_04_555b
.assert $55E5
    ld [sA402], a
    jr seq_next
.assert $55EA
; Event 0x9F t: the transposition.
seq_transpose:
    call func_04_5546
.assert $55ED
    call func_04_555b
.assert $55F0
    ld [sA400], a
.assert $55F3
; Past the last byte of a command, and the next event.
seq_next:
    call func_04_5546
.assert $55F6
    jr seq_read
.assert $55F8
seq_note_effects:
    call func_04_5817
.assert $55FB
    call func_04_5899
.assert $55FE
    jp seq_next_channel
; The note runs on (HL = R2): the wave channel's level drops six frames before its end when
; its instrument asks for it; a sounding note that no effect holds gets its note effects.
seq_sustain:
    ld a, [sA450]
    cp $03
    jr nz, .rest_test
    ld a, [sA438]
    bit 7, a
    jr z, .rest_test
    ld a, [hl]
    cp $06
    jr nz, .rest_test
    ld a, $40
    ld c, low(rNR32)
    ld [c], a
.rest_test:
    push hl
    ld de, $0009
    add hl, de
    ld a, [hl]              ; R11
    and a
    jr nz, .quiet
    ld e, $04
    add hl, de              ; R15
    bit 7, [hl]
    jr nz, .quiet
    pop hl
    jr seq_note_effects
.quiet:
    pop hl
    jp seq_next_channel
.unreached $5630, $5637
.endbody

; ---- the music frame ------------------------------------------------------------------------
.body $5638, $5814
.entry func_04_5638
    ld hl, sA469
    ld a, [hl]
    and a
    ret z
.assert $563E
    call func_04_5421
.assert $5641
    ld a, $01
    ld [sA450], a
    ld hl, sA410
.assert $5649
seq_channel:
    inc hl
    ld a, [hl+]             ; the order list's high byte: 0 when the song leaves the channel out
    and a
    jp z, seq_next_channel
    dec [hl]                ; R2, the frames left
    jp nz, seq_sustain
    inc hl
    inc hl                  ; R4
.assert $5655
seq_read:
    call func_04_555b
.assert $5658
seq_dispatch:
    and a
    jp z, seq_end_of_pattern
    cp $9D
    jp z, seq_instrument
    cp $9E
    jp z, seq_note_table
    cp $9F
    jp z, seq_transpose
    cp $9B
    jp z, seq_loop_start
    cp $9C
    jp z, seq_loop_end
    cp $99
    jp z, seq_fade_on
    cp $9A
    jp z, seq_fade_off
    cp $97
    jp z, seq_fall_on
    cp $98
    jp z, seq_fall_off
    cp $95
    jp z, seq_scoop_on
    cp $96
    jp z, seq_scoop_off
    and $F0
    cp $A0
    jr nz, seq_note
; Events 0xA0-0xAF: the length of the notes and rests that follow, from the song's table; the
; release byte (R7) sets the frame of the release for channels 1 and 2. The next byte is a note
; or rest whatever it holds.
seq_length:
    push hl
    ld a, b
    and $0F
    ld e, a
    ld d, $00
    ld a, [sA401]
    ld l, a
    ld a, [sA402]
    ld h, a
    add hl, de
    ld c, [hl]              ; the length
    pop hl
    dec l
    ld [hl], c              ; R3
    inc l
    push hl
    inc l
    inc l
    inc l
    ld d, [hl]              ; R7
    pop hl
    ld a, d
    and $F0
    jp z, .length_set       ; JP lands the next read at its address
    ld a, c
    srl a                   ; half
    bit 7, d
    jp nz, .release_frame   ; JP lands the next read at its address
    srl a                   ; a quarter
    bit 6, d
    jr nz, .release_frame
    ld e, a
    ld a, c
    srl a
    add a, e                ; three quarters
.release_frame:
    and a
    jr nz, .release_kept
    ld a, $02
.release_kept:
    push hl
    ld c, a
    ld a, [sA450]
    dec a
    ld e, a
    ld d, $00
    ld hl, sA407
    add hl, de
    ld [hl], c              ; the release frame of this channel
    pop hl
.length_set:
.assert $56E1
    call func_04_5546
.assert $56E4
    call func_04_555b
.assert $56E7
; A note or rest, N in B. The effects of channels 1-3 start afresh with it.
seq_note:
    ld a, [sA450]
    cp $04
    jp z, .counters_reset
    ld de, sA51A
.assert $56F2
    call func_04_5a71
.assert $56F5
    ld a, [de]
    and a
    jr z, .scoop_reset
    ld a, $01               ; a scoop switched on starts again
    ld [de], a
    inc e
    xor a
    ld [de], a
.scoop_reset:
    ld de, sA520
.assert $5702
    call func_04_5a71
.assert $5705
    xor a
    ld [de], a              ; vibrato counter
    inc e
    ld [de], a              ; and its started flag
    ld de, sA527
.assert $570C
    call func_04_5a71
.assert $570F
    xor a
    ld [de], a              ; fall counter
    ld a, [sA450]
    cp $03
    jp nz, .counters_reset  ; JP lands the call below at its address
    ld a, [sA50E]
    cp $00                  ; CP, not AND: lands the call below at its address
    jp z, .counters_reset   ; JP lands the call below at its address
    ld a, $01               ; the fade starts again
    ld [sA50E], a
    ld a, $00               ; LD, not XOR: lands the call below at its address
    ld [sA51F], a
.counters_reset:
.assert $572B
    call func_04_5546
.assert $572E
    ld a, [sA450]
    cp $04
    jr nz, seq_tone_note
; Channel 4: the drum note starts noise effect 3 at once unless an effect holds the channel;
; any other note takes its instrument from the table.
seq_noise_note:
    ld a, b
    cp $1F
    jp z, seq_drum          ; JP lands the drum's call at its address
    push hl
    ld a, l
    add a, $02
    ld e, a
    ld d, h                 ; R6
    ld c, b
    ld b, $00
    ld hl, $5C06
    add hl, bc
    ld b, $05
.copy:
    ld a, [hl+]
    ld [de], a
    inc e
    dec b
    jr nz, .copy
    pop hl
    jp seq_start_sound
; Channels 1-3: a rest keeps the frequency, a note looks it up.
seq_tone_note:
    push hl
    ld a, l
    add a, $07
    ld l, a                 ; R11
    ld a, b
    cp $01
    jp nz, .tone            ; JP lands the drum's call at its address
    ld [hl], $01
    pop hl
    jr seq_start_sound
.tone:
    ld [hl], $00
    dec l
    dec l                   ; R9
    ld d, h
    ld e, l
    ld l, b
    ld h, $00
    ld a, [sA400]
    and a
    jp z, .frequency        ; JP lands the drum's call at its address
    ld c, a
    ld b, $00
    bit 7, a
    jp z, .transposed       ; JP lands the drum's call at its address
    dec b                   ; a transposition downwards
.transposed:
    add hl, bc
.frequency:
    ld bc, $5AF4
    add hl, bc
    jp seq_frequency
seq_drum:
    push hl
    ld a, l
    add a, $0B
    ld l, a                 ; R15
    bit 7, [hl]
    pop hl
    jr nz, seq_note_length
    ld a, $03
    ld [sA478], a
    push hl
.assert $5795
    call func_04_4e90
.assert $5798
    pop hl
    jr seq_note_length
seq_frequency_set:
    pop hl
; The note or rest starts on the channel's registers unless an effect holds the channel.
seq_start_sound:
    push hl
    ld a, l
    add a, $04
    ld l, a                 ; R8
    ld d, [hl]              ; duty and length
    dec l
    dec l                   ; R6
    ld e, [hl]              ; envelope
    ld a, [sA450]
    cp $03
    jr nz, .levels
    ld e, d                 ; the wave channel: its output level, no length
    ld d, $00
.levels:
    ld a, l
    add a, $05
    ld l, a                 ; R11
    ld a, [hl]
    and a
    jr z, .note_age
    ld e, $08               ; a rest: volume 0
.note_age:
    ld a, l
    add a, $03
    ld l, a                 ; R14
    ld [hl], $00
    inc l                   ; R15
    bit 7, [hl]
    jr nz, .registers_done
    ld a, [sA450]
    ld c, a
    add a, a
    add a, a
    add a, c
    add a, $0C
    ld c, a                 ; NRx1
    cp low(rNR31)
    jr nz, .register_1
    dec c
    xor a
    ld [c], a               ; the wave DAC off and on again
    ld a, $80
    ld [c], a
    inc c
.register_1:
    ld a, d
    ld [c], a
    inc c
    ld a, e
    ld [c], a
    inc c
    ld a, l
    sub $06
    ld l, a                 ; R9
    ld a, [hl+]
    ld [c], a
    inc c
    ld a, [hl]
    or $80                  ; restart, no length counter
    ld [c], a
.registers_done:
    pop hl
seq_note_length:
    dec l
    ld a, [hl]              ; R3
    dec l
    ld [hl], a              ; R2: the note lasts R3 frames
; The next channel, and after the fourth the note ages of channels 1-3.
seq_next_channel:
    ld a, [sA450]
    cp $04
    jr z, .note_ages
    inc a
    ld [sA450], a
    swap a
    ld l, a
    ld h, high(sA410)
    jp seq_channel
.note_ages:
    ld hl, sA41E
    inc [hl]
    ld l, low(sA42E)
    inc [hl]
    ld l, low(sA43E)
    inc [hl]
    ret
.unreached $580D, $5814
.endbody

; ---- blocks among the note effects' ---------------------------------------------------------
.body $598E, $5993
; The note's frequency from the table (HL) into R9-R10 (DE).
seq_frequency:
    call func_04_5454
.assert $5991
    jp seq_frequency_set
.endbody

.body $59CA, $59E5
; Event 0: the pattern has ended (HL = R4). The next entry of the order list is the next
; pattern; an entry with high byte 0 ends the song, one with high byte 0xFF is followed by the
; address the list goes on at.
seq_end_of_pattern:
    ld e, l
    ld a, l
    sub $04
    ld l, a                 ; R0
.assert $59CF
    call func_04_5552
.assert $59D2
    ld d, high(sA410)       ; R4
    push de
.assert $59D5
    call func_04_5449       ; R4-R5 = the entry, A its high byte
.assert $59D8
seq_order_test:
    pop hl                  ; R4
    and a
    jp z, seq_song_end
    inc a
.assert $59DE
    call nz, func_04_555b   ; a pattern: its first event (the flags stay)
.assert $59E1
    jp nz, seq_dispatch
    jr seq_order_jump
.endbody

.body $59FD, $5A15
seq_order_jump:
    push hl                 ; R4
    ld a, l
    sub $04
    ld l, a                 ; R0
.assert $5A02
    call func_04_5552       ; at the address after the jump entry
.assert $5A05
    ld d, h
    ld e, l
    push hl
.assert $5A08
    call func_04_5449       ; which becomes the position in the list
.assert $5A0B
    pop hl
    ld d, h
    ld a, l
    add a, $04
    ld e, a                 ; R4
.assert $5A11
    call func_04_5449       ; the entry there
.assert $5A14
    jr seq_order_test
.assert $5A16
.endbody
