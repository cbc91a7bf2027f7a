; Effect engine 1: the 24 sound effects of channel 1 (one of them also plays channel 2).
;
; Each effect has a start routine, run in the frame its request is accepted, and a continue
; routine, run in every later frame while it is current; both come from a table by the effect
; number and are entered with DE = sA500 (frames left in the step) and BC = sA504 (the step
; counter). A start ends in one of three common starts, which also decide how the effect gives
; way: plain (any request replaces it), locked (only the priority requests do) and replaceable
; (locked, but the replace flag sA520 lets anything through). While an effect runs, channel 1
; is held and the music leaves it alone.

.include "../include/hardware.inc"
.include "../include/hram.inc"
.include "../include/sram.inc"
.include "../include/wram.inc"
.bank $04

; Start and continue routines of effects 1-0x18.
.data $407E, $40AD
.data $40AE, $40DD

.body $40DE, $46D2
; The engine's frame: a new request starts its effect (unless a locked effect refuses it), else
; the current effect goes on.
.entry func_04_40de
    ld hl, sA460
    ld a, [hl]
    and a
    jr z, .continue
    cp $09                  ; the priority requests pass every lock
    jr z, .start
    cp $0C
    jr z, .start
    cp $0F
    jr z, .start
    cp $10
    jr z, .start
    cp $11
    jr z, .start
    cp $13
    jr z, .start
    cp $14
    jr z, .start
    cp $17
    jr z, .start
    ld a, [sA520]
    and a
    jr nz, .start
    ld a, [sA536]
    and a
    ret nz                  ; refused, and the current effect waits a frame
.assert $4110
.start:
    ld a, [hl]
    ld hl, $407E
    jr func_04_411b.run     ; past the test, A is not 0
.assert $4116
.continue:
    inc l                   ; sA461, the current effect
    ld a, [hl]
    ld hl, $40AE            ; the table first: the test after it lands on its own entry
.assert $411B
; Group 1's frame with an effect running: on to its step routine from 04:40AE.
.entry func_04_411b
    and a
    ret z
.assert $411D
.run:
    call func_04_51a6
.assert $4120
    ld de, sA500
    ld bc, sA504
    jp hl

; ---- effects 1-3 ----
.assert $4127
ch1_effect_01_start:
    ld hl, $4134
    jp func_04_468a
.assert $412D
ch1_effect_01_continue:
    call func_04_51b3
    ret nz
    jp func_04_46a8
.data $4134, $4139
.org $413A

.assert $413A
ch1_effect_02_start:
    ld hl, $4152
    jp func_04_468a
.assert $4140
ch1_effect_02_continue:
    call func_04_51b3
    ret nz
    call func_04_51b7
    cp $02
    jp z, func_04_46a8
    ld hl, $4158
    jp func_04_51bb
.data $4152, $415D
.org $415E

.assert $415E
; Effect 3 is not started again while it plays.
ch1_effect_03_start:
    ld a, [sA461]
    cp $03
    ret z
    ld hl, $417C
    jp func_04_468a
.assert $416A
ch1_effect_03_continue:
    call func_04_51b3
    ret nz
    call func_04_51b7
    cp $02
    jp z, func_04_46a8
    ld hl, $4182
    jp func_04_51bb
.data $417C, $4187
.org $4188

; ---- effect 4: one record, five times ----
.assert $4188
ch1_effect_04_start:
    ld a, $05
    ld [sA52D], a
    ld hl, $41A3
    jp func_04_468a
.assert $4193
ch1_effect_04_continue:
    call func_04_51b3
    ret nz
    call func_04_51dc
    jp z, func_04_46a8
    ld hl, $41A3
    jp func_04_51bb
.data $41A3, $41A8
.org $41A9

; ---- effect 5: the release record, then four records twice ----
.assert $41A9
ch1_effect_05_start:
    ld a, $02
    ld [sA52D], a
    ld hl, $46C6
    jp func_04_4685
.assert $41B4
ch1_effect_05_continue:
    call func_04_51b3
    ret nz
    call func_04_51b7
    cp $05
    jr nz, .record
    call func_04_51dc
    jp z, func_04_46a8
    ld a, $01
    ld [sA504], a
.record:
    ld hl, $41D3
    call func_04_51a6
    jp func_04_51bb
.data $41D3, $41F2
.org $41F3

; ---- effects 6-8 ----
.assert $41F3
ch1_effect_06_start:
    ld hl, $420B
    jp func_04_468a
.assert $41F9
ch1_effect_06_continue:
    call func_04_51b3
    ret nz
    call func_04_51b7
    cp $02
    jp z, func_04_46a8
    ld hl, $4211
    jp func_04_51bb
.data $420B, $4216
.org $4217

.assert $4217
ch1_effect_07_start:
    ld hl, $422F
    jp func_04_468a
.assert $421D
ch1_effect_07_continue:
    call func_04_51b3
    ret nz
    call func_04_51b7
    cp $02
    jp z, func_04_46a8
    ld hl, $4235
    jp ch1_frequency_step
.data $422F, $4237
.org $4238

.assert $4238
ch1_effect_08_start:
    ld hl, $4259
    jp func_04_4685
.assert $423E
ch1_effect_08_continue:
    call func_04_51b3
    ret nz
    call func_04_51b7
    cp $04
    jp z, func_04_46a8
    ld hl, $4253
    call func_04_51a6
    jp func_04_51bb
.data $4253, $4270
.org $4271

; ---- effect 9: a slide, three passes ----
.assert $4271
ch1_effect_09_start:
    ld a, $03
    ld [sA52D], a
    ld hl, $42AA
    call func_04_51f9
    jp func_04_4685
.assert $427F
ch1_effect_09_continue:
    call func_04_51b3
    ret nz
    ld a, $05               ; each slide step lasts five frames
    ld [de], a
    call func_04_51b7
    cp $07
    jr nz, .slide
    call func_04_51dc
    jp z, func_04_46a8
    ld a, $01
    ld [sA504], a
.slide:
    ld hl, $429E
    jp func_04_5214
.data $429E, $42AF
.org $42B0

; ---- effect 0x0A plays nothing ----
.assert $42B0
ch1_effect_0a_start:
    ret
.assert $42B1
ch1_effect_0a_continue:
    ret

; ---- effect 0x0B: frequency steps, then the release ----
.assert $42B2
ch1_effect_0b_start:
    ld hl, $42D3
    jp func_04_468a
.assert $42B8
ch1_effect_0b_continue:
    call func_04_51b3
    ret nz
    call func_04_51b7
    cp $04
    jp z, func_04_46a2
    ld hl, $42CD
    call func_04_51a6
    jp ch1_frequency_step
.data $42CD, $42E1
.org $42E2

; ---- effect 0x0C: the music stops; notes on channels 2 and 1 by turns ----
.assert $42E2
ch1_effect_0c_start:
    call func_04_7f5e
    ld a, $06
    ld [sA52D], a
    ld hl, $4343
    jp func_04_4685
.assert $42F0
ch1_effect_0c_continue:
    call func_04_51b3
    ret nz
    ld a, [sA535]
    inc a
    ld [sA535], a
    cp $03
    jp nz, .note            ; JP lands the duration table at its address
    call func_04_51dc
    jp z, func_04_46a8
    ld a, $01
    ld [sA535], a
.note:
    ld hl, $433F
    call func_04_51a6
    ld a, [sA535]
    cp $01
    jp nz, .channel_1       ; JP lands the duration table at its address
    call func_04_51c1
    jr .duration
.channel_1:
    call func_04_51bb
.duration:
    ld bc, sA504
    call func_04_51b7
    dec a
    ld c, a
    ld b, $00
    ld hl, $4333
    add hl, bc
    ld a, [hl]
    jp func_04_51da
.data $4333, $434D
.org $434E

; ---- effect 0x0D: a slide every frame, twelve passes ----
.assert $434E
ch1_effect_0d_start:
    ld a, $0C
    ld [sA52D], a
    ld hl, $4388
    call func_04_51f9
    jp func_04_4685
.assert $435C
ch1_effect_0d_continue:
    call func_04_51b7
    cp $0B
    jr nz, .slide
    call func_04_51dc
    jp z, func_04_46a8
    ld a, $01
    ld [sA504], a
.slide:
    ld hl, $4374
    jp func_04_5214
.data $4374, $438D
.org $438E

; ---- effect 0x0E: the first record four times, then three more ----
.assert $438E
ch1_effect_0e_start:
    ld a, $04
    ld [sA52D], a
    ld hl, $43CA
    jp func_04_468a
.assert $4399
ch1_effect_0e_continue:
    call func_04_51b3
    ret nz
    call func_04_51b7
    cp $06
    jp z, func_04_46a8
    cp $02
    jr nz, .record
    call func_04_51dc
    jr z, .second
    ld a, $01
    ld [sA504], a
    jr .record
.second:
    ld a, $02
.record:
    ld hl, $43C0
    call func_04_51a6
    jp func_04_51bb
.data $43C0, $43DB
.org $43DC

; ---- effect 0x0F: the music stops first ----
.assert $43DC
ch1_effect_0f_start:
    call func_04_7f5e
    ld hl, $4402
    jp func_04_4680
.assert $43E5
ch1_effect_0f_continue:
    call func_04_51b3
    ret nz
    call func_04_51b7
    cp $05
    jp z, func_04_46a8
    ld hl, $43FA
    call func_04_51a6
    jp func_04_51bb
.data $43FA, $4407
.org $4408

; ---- effect 0x10: four variants by the counter sA279 ----
.assert $4408
ch1_effect_10_start:
    ld a, [sA279]
    and a
    ret z
    cp $05
    ret nc
    ld hl, $4431
    call func_04_51a6
    jp func_04_4680
.assert $4419
ch1_effect_10_continue:
    call func_04_51b3
    ret nz
    call func_04_51b7
    cp $02
    jp z, func_04_46a8
    ld a, [sA279]
    ld hl, $4439
    call func_04_51a6
    jp ch1_frequency_step
.data $4431, $4464
.org $4465

; ---- effects 0x11-0x13 ----
.assert $4465
ch1_effect_11_start:
    call func_04_7f5e
    jp ch1_effect_13_start

.assert $446B
ch1_effect_12_start:
    ld hl, $448A
    jp func_04_468a
.assert $4471
ch1_effect_12_continue:
    call func_04_51b3
    ret nz
    call func_04_51b7
    cp $03
    jp z, func_04_46a8
    ld hl, $4486
    call func_04_51a6
    jp func_04_51bb
.data $4486, $449B
.org $449C

.assert $449C
ch1_effect_13_start:
    ld a, $0A
    ld [sA52D], a
    ld hl, $44D2
    call func_04_51f9
    jp func_04_4685
.assert $44AA
ch1_effect_13_continue:
    call func_04_51b7
    cp $09
    jr nz, .slide
    call func_04_51dc
    jp z, func_04_46a8
    ld a, $01
    ld [sA504], a
.slide:
    ld hl, $44C2
    jp func_04_5214
.data $44C2, $44D7
.org $44D8

; ---- effect 0x14: 23 notes, the volume falling in three stages ----
.assert $44D8
ch1_effect_14_start:
    ld hl, $4542
    jp func_04_4685
.assert $44DE
ch1_effect_14_continue:
    call func_04_51b3
    ret nz
    call func_04_51b7
    cp $18
    jp z, func_04_46a8
    cp $08
    jp nc, .not_loud        ; JP lands the frequency table at its address
    ld a, $A0
    jr .envelope
.not_loud:
    cp $10
    jp nc, .quiet           ; JP lands the frequency table at its address
    ld a, $40
    jr .envelope
.quiet:
    ld a, $20
.envelope:
    ldh [rNR12], a
    ld a, $2F
    ldh [rNR10], a
    ld a, $BB
    ldh [rNR11], a
    ld a, [sA504]
    ld hl, $4514
    call func_04_51a6
    jp ch1_frequency_step
.data $4514, $455F
.org $4560

; ---- effect 0x15: a slide, four passes ----
.assert $4560
ch1_effect_15_start:
    ld a, $04
    ld [sA52D], a
    ld hl, $4595
    call func_04_51f9
    jp func_04_4685
.assert $456E
ch1_effect_15_continue:
    call func_04_51b3
    ret nz
    ld a, $04
    ld [de], a
    call func_04_51b7
    cp $05
    jr nz, .slide
    call func_04_51dc
    jp z, func_04_46a8
    ld a, $01
    ld [sA504], a
.slide:
    ld hl, $458D
    jp func_04_5214
.data $458D, $459A
.org $459B

; ---- effect 0x16: frequency steps with a pulsing volume, then the release ----
.assert $459B
ch1_effect_16_start:
    ld hl, $45DC
    jp func_04_468a
.assert $45A1
ch1_effect_16_continue:
    call func_04_51b3
    ret nz
    call func_04_51b7
    cp $09
    jp z, func_04_46a2
    ld hl, $45CC
    cp $08
    jp nz, .frequency       ; JP lands the record table at its address
    call func_04_51a6
    jp func_04_51bb
.frequency:
    bit 0, a
    ld a, $30
    jr nz, .envelope
    ld a, $B0
.envelope:
    ldh [rNR12], a
    ld a, [bc]
    call func_04_51a6
    jp ch1_frequency_step
.data $45CC, $45F0
.org $45F1

; ---- effect 0x17: a slide, four passes ----
.assert $45F1
ch1_effect_17_start:
    ld a, $04
    ld [sA52D], a
    ld hl, $4626
    call func_04_51f9
    jp func_04_4685
.assert $45FF
ch1_effect_17_continue:
    call func_04_51b3
    ret nz
    ld a, $04
    ld [de], a
    call func_04_51b7
    cp $05
    jr nz, .slide
    call func_04_51dc
    jp z, func_04_46a8
    ld a, $01
    ld [sA504], a
.slide:
    ld hl, $461E
    jp func_04_5214
.data $461E, $462B
.org $462C

; ---- effect 0x18: a long slide, then seven passes over its second half ----
.assert $462C
ch1_effect_18_start:
    ld a, $08
    ld [sA52D], a
    ld hl, $467A
    call func_04_51f9
    jp func_04_4685
.assert $463A
ch1_effect_18_continue:
    call func_04_51b7
    cp $15
    jr nz, .slide
    call func_04_51dc
    jp z, func_04_46a8
    ld a, $09
    ld [sA504], a
.slide:
    ld hl, $4652
    jp func_04_5214
.data $4652, $467F
.org $4680

; ---- common starts and ends ----
.assert $4680
; Replaceable: any later request may replace it.
.entry func_04_4680
    ld a, $01
    ld [sA520], a
.assert $4685
; Locked: only the priority requests replace it.
.entry func_04_4685
    ld a, $01
    ld [sA536], a
.assert $468A
; HL = the first step record.
.entry func_04_468a
    ld a, [sA460]
    ld [sA461], a
    xor a
    ld [sA500], a
    ld [sA504], a
    ld a, [sA41F]
    set 7, a                ; channel 1 held
    ld [sA41F], a
    jp func_04_51bb
.assert $46A2
; The release record, then the common end.
.entry func_04_46a2
    ld hl, $46C6
    call func_04_51bb
.assert $46A8
; Group 1's stop: the effect's state cleared, the lock off, channel 1 back to the music.
.entry func_04_46a8
    xor a
    ld [sA461], a
    ld [sA500], a
    ldh [rNR10], a
    ld [sA504], a
    ld [sA52D], a
    ld [sA520], a
    ld [sA536], a
    ld a, [sA41F]
    res 7, a                ; the music takes channel 1 back
    ld [sA41F], a
    ret
.data $46C6, $46CB
.org $46CC
.assert $46CC
; A frequency record: NR13, NR14, then the frames into sA500.
ch1_frequency_step:
    ld b, $02
    ld c, low(rNR13)
    jp func_04_51d3
.assert $46D3
.endbody
