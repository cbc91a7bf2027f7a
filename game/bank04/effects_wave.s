; Effect engine 2: the 24 sound effects of the wave channel.
;
; The same shape as engine 1: a start routine in the request frame and a continue routine in
; every later frame, from two tables by the effect number, entered with DE = sA502 (frames left)
; and BC = sA506 (the step counter). A start switches the wave DAC off, loads the effect's wave
; pattern and ends in the start tail, which holds channel 3 for the effect; the end tail gives
; the channel back with the music's own wave pattern loaded again.

.include "../include/hardware.inc"
.include "../include/hram.inc"
.include "../include/sram.inc"
.include "../include/wram.inc"
.bank $04

.body $46D3, $4E63
; The engine's frame. While effect 9 or 20 holds the lock only request 0x14 gets through.
.entry func_04_46d3
    ld hl, sA470
    ld a, [hl]
    and a
    jr z, .continue
    cp $14
    jr z, .start
    ld a, [sA538]
    and a
    ret nz
.start:
    ld a, [hl]
    ld hl, $46FA
    jr func_04_46ee.run     ; past the test, A is not 0
.continue:
    inc l                   ; sA471, the current effect
    ld a, [hl]
    ld hl, $472A            ; the table first: the test after it lands on its own entry
.assert $46EE
; Group 2's frame with an effect running: on to its step routine from 04:472A.
.entry func_04_46ee
    and a
    ret z
.assert $46F0
.run:
    call func_04_51a6
.assert $46F3
    ld de, sA502
    ld bc, sA506
.assert $46F9
    jp hl
; Start and continue routines of effects 1-24.
.data $46FA, $4729
.org $472A
.data $472A, $4759
.org $475A

; ---- effect 1 ----
.assert $475A
wave_effect_01_start:
    ld a, $02
    ld [sA52F], a
    call wave_pattern_5bd6
    ld hl, $47D1
    jp func_04_4df8
.assert $4768
wave_effect_01_continue:
    call func_04_51b3
    ret nz
    call func_04_51b7
    cp $18
    jr nz, .record
    call func_04_51e8
    jr nz, .again
    jp func_04_4e1d
.again:
    ld a, $0C
    ld [sA506], a
.record:
    ld hl, $47A3
    cp $04                  ; every fourth step is a whole record, the others a new pitch
    jr z, .whole
    cp $08
    jr z, .whole
    cp $0C
    jr z, .whole
    cp $10
    jr z, .whole
    cp $14
    jr z, .whole
    call func_04_51a6
    jp wave_short_record
.whole:
    call func_04_51a6
    jp func_04_51c7
.data $47A3, $4809
.org $480A

; ---- effect 2 ----
.assert $480A
wave_effect_02_start:
    call wave_pattern_5be6
    ld hl, $4866
    jp func_04_4df8
.assert $4813
wave_effect_02_continue:
    call func_04_51b3
    ret nz
    call func_04_51b7
    cp $12
    jr nz, .record
    jp func_04_4e1d
.record:
    ld hl, $4844
    cp $03
    jr z, .whole
    cp $06
    jr z, .whole
    cp $09
    jr z, .whole
    cp $0C
    jr z, .whole
    cp $0F
    jr z, .whole
    call func_04_51a6
    jp wave_short_record
.whole:
    call func_04_51a6
    jp func_04_51c7
.data $4844, $489B
.org $489C

; ---- effect 3 ----
.assert $489C
wave_effect_03_start:
    ld a, $02
    ld [sA52F], a
    call wave_pattern_5be6
    ld hl, $48E2
    jp func_04_4df8
.assert $48AA
wave_effect_03_continue:
    call func_04_51b3
    ret nz
    call func_04_51b7
    cp $08
    jp nz, .record          ; JP lands the record table at its address
    call func_04_51e8
    jr nz, .again
    jp func_04_4e1d
.again:
    xor a
    ld [bc], a
    ld hl, $48E2            ; the first record again
    jp func_04_51c7
.record:
    ld hl, $48D4
    call func_04_51a6
    cp $06                  ; step 4 (A is the doubled index) is a whole record
    jp z, func_04_51c7
    jp wave_short_record
.data $48D4, $48F6
.org $48F7

; ---- effect 4: a one-step slide over and over ----
.assert $48F7
wave_effect_04_start:
    ld a, $24
    ld [sA52F], a
    call wave_pattern_5bf6
    ld hl, $4926
    call func_04_51ff
    jp func_04_4df8
.assert $4908
wave_effect_04_continue:
    call func_04_51e8
    jp z, func_04_4e17
    cp $12
    jr nz, .slide
    ld hl, $492C
    call func_04_51ff
    jp func_04_51c7
.slide:
    ld a, $01
    ld [bc], a
    ld hl, $4924
    jp func_04_521e
.data $4924, $4931
.org $4932

; ---- effect 5 ----
.assert $4932
wave_effect_05_start:
    ld a, $02
    ld [sA52F], a
    call wave_pattern_5be6
    ld hl, $4988
    call func_04_51ff
    jp func_04_4df8
.assert $4943
wave_effect_05_continue:
    call func_04_51b3
    ret nz
    call func_04_51b7
    cp $11
    jr nz, .slide
    call func_04_51e8
    jp z, func_04_4e17
    xor a
    ld [bc], a
    ld hl, $498E
    call func_04_51ff
    jp func_04_51c7
.slide:
    ld a, $02
    ld [de], a
    ld hl, $4968
    jp func_04_521e
.data $4968, $4993
.org $4994

; ---- effect 6: two record sets by turns ----
.assert $4994
wave_effect_06_start:
    ld a, [sA471]
    cp $06
    ret z                   ; not started again while it plays
    call wave_pattern_5b96
    ld hl, sA53E
    ld a, [hl]
    and a
    jr nz, .second_set
    inc [hl]
    ld hl, $49ED
    jp func_04_4df8
.second_set:
    dec [hl]
    ld hl, $49E1
    jp func_04_4df8
.assert $49B2
wave_effect_06_continue:
    call func_04_51b3
    ret nz
    call func_04_51b7
    cp $03
    jp z, func_04_4e1d
    ld a, [sA53E]
    and a
    jp nz, .second_set      ; JP lands the record tables at their address
    ld a, [bc]
    ld hl, $49D9
    call func_04_51a6
    jp func_04_51c7
.second_set:
    ld a, [bc]
    ld hl, $49DD
    call func_04_51a6
    jp func_04_51c7
.data $49D9, $49F8
.org $49F9

; ---- effect 7: a one-step slide over and over ----
.assert $49F9
wave_effect_07_start:
    ld a, $30
    ld [sA52F], a
    call wave_pattern_5b96
    ld hl, $4A28
    call func_04_51ff
    jp func_04_4df8
.assert $4A0A
wave_effect_07_continue:
    call func_04_51e8
    jp z, func_04_4e17
    cp $18
    jr nz, .slide
    ld hl, $4A2E
    call func_04_51ff
    jp func_04_51c7
.slide:
    ld a, $01
    ld [bc], a
    ld hl, $4A26
    jp func_04_521e
.data $4A26, $4A33
.org $4A34

; ---- effect 8 ----
.assert $4A34
wave_effect_08_start:
    ld a, $02
    ld [sA52F], a
    call wave_pattern_5be6
    ld hl, $4AA3
    call func_04_51ff
    jp func_04_4df8
.assert $4A45
wave_effect_08_continue:
    call func_04_51b3
    ret nz
    call func_04_51b7
    cp $1D
    jp nz, .slide           ; JP lands the slide table at its address
    call func_04_51e8
    jp z, func_04_4e17
    xor a
    ld [bc], a
    ld hl, $4AA9
    call func_04_51ff
    jp func_04_51c7
.slide:
    ld a, $01
    ld [de], a
    ld hl, $4A6B
    jp func_04_521e
.data $4A6B, $4AAE
.org $4AAF

; ---- effect 9: locked; a one-step slide over and over ----
.assert $4AAF
wave_effect_09_start:
    ld a, $14
    ld [sA52F], a
    call wave_pattern_5be6
    ld hl, $4ADE
    call func_04_51ff
    jp func_04_4df3
.assert $4AC0
wave_effect_09_continue:
    call func_04_51e8
    jp z, func_04_4e17
    cp $10
    jr nz, .slide
    ld hl, $4AE4
    call func_04_51ff
    jp func_04_51c7
.slide:
    ld a, $01
    ld [bc], a
    ld hl, $4ADC
    jp func_04_521e
.data $4ADC, $4AE9
.org $4AEA

; ---- effects 10 and 11: a ten-step slide ----
.assert $4AEA
wave_effect_0a_start:
    call wave_pattern_5b96
    ld hl, $4B14
    call func_04_51ff
    jp func_04_4df8
.assert $4AF6
wave_effect_0a_continue:
    call func_04_51b7
    cp $0B
    jp z, func_04_4e17
    ld hl, $4B04
    jp func_04_521e
.data $4B04, $4B19
.org $4B1A

; ---- effect 15 ----
.assert $4B1A
wave_effect_0f_start:
    ld a, $03
    ld [sA52F], a
    call wave_pattern_5bf6
    ld hl, $4B83
    call func_04_51ff
    jp func_04_4df8
.assert $4B2B
wave_effect_0f_continue:
    call func_04_51b3
    ret nz
    ld a, $02
    ld [de], a
    call func_04_51b7
    cp $15
    jp nz, .slide           ; JP lands the slide table at its address
    call func_04_51e8
    jp z, func_04_4e17
    ld hl, $4B89
    cp $01
    jr nz, .from_step_4
    ld hl, $4B8F            ; the last pass ends on its own record
.from_step_4:
    ld a, $04
    ld [sA506], a
    call func_04_51ff
    jp func_04_51c7
.slide:
    ld hl, $4B5B
    jp func_04_521e
.data $4B5B, $4B94
.org $4B95

; ---- effect 12: effect 10 with two passes ----
.assert $4B95
wave_effect_0c_start:
    ld a, $02
    ld [sA52F], a
    jp wave_effect_0a_start
.assert $4B9D
wave_effect_0c_continue:
    call func_04_51b7
    cp $0B
    jp nz, .slide           ; JP lands the record at its address
    call func_04_51e8
    jp z, func_04_4e17
    xor a
    ld [bc], a
    ld hl, $4BBC
    call func_04_51ff
    jp func_04_51c7
.slide:
    ld hl, $4B04
    jp func_04_521e
.data $4BBC, $4BC1
.org $4BC2

; ---- effect 13 ----
.assert $4BC2
wave_effect_0d_start:
    ld a, $02
    ld [sA52F], a
    ld hl, $5B86
    call wave_pattern
    ld hl, $4C13
    call func_04_51ff
    jp func_04_4df8
.assert $4BD6
wave_effect_0d_continue:
    call func_04_51b3
    ret nz
    ld a, $02
    ld [de], a
    call func_04_51b7
    cp $0B
    jr nz, .slide
    call func_04_51e8
    jp z, func_04_4e17
    xor a
    ld [bc], a
    ld hl, $4C19
    call func_04_51ff
    jp func_04_51c7
.slide:
    ld hl, $4BFB
    jp func_04_521e
; the slide, its records and the effect's own wave pattern
.data $4BFB, $4C2E
.org $4C2F

; ---- effect 14: one record ----
.assert $4C2F
wave_effect_0e_start:
    ld hl, $4C1F
    call wave_pattern
    ld hl, $4C42
    jp func_04_4df8
.assert $4C3B
wave_effect_0e_continue:
    call func_04_51b3
    ret nz
    jp func_04_4e1d
.data $4C42, $4C47
.org $4C48

; ---- effects 16 and 17: a one-step slide, eight times ----
.assert $4C48
wave_effect_10_start:
    ld hl, $4C6C
    push hl
.assert $4C4C
wave_slide_start:
    ld a, $08
    ld [sA52F], a
    call wave_pattern_5b96
    pop hl
    call func_04_51ff
    jp func_04_4df8
.assert $4C5B
wave_effect_10_continue:
    call func_04_51e8
    jp z, func_04_4e1d
    ld a, $01
    ld [bc], a
    ld hl, $4C6A
    jp func_04_521e
.data $4C6A, $4C71
.org $4C72

.assert $4C72
wave_effect_11_start:
    ld hl, $4C89
    push hl
    jr wave_slide_start
.assert $4C78
wave_effect_11_continue:
    call func_04_51e8
    jp z, func_04_4e1d
    ld a, $01
    ld [bc], a
    ld hl, $4C87
    jp func_04_521e
.data $4C87, $4C8E
.org $4C8F

; ---- effect 18 ----
.assert $4C8F
wave_effect_12_start:
    call wave_pattern_5be6
    ld hl, $4CB9
    jp func_04_4df8
.assert $4C98
wave_effect_12_continue:
    call func_04_51b3
    ret nz
    call func_04_51b7
    cp $07
    jp z, func_04_4e1d
    ld hl, $4CAD
    call func_04_51a6
    jp func_04_51c7
; its records, then the wave pattern of effect 20
.data $4CAD, $4CE0
.org $4CE1

; ---- effect 20: locked except against itself; a slide with a repeated first half ----
.assert $4CE1
wave_effect_14_start:
    ld a, $07
    ld [sA52F], a
    ld hl, $4CD1
    call wave_pattern
    ld hl, $4D32
    call func_04_51ff
    jp func_04_4df3
.assert $4CF5
wave_effect_14_continue:
    call func_04_51b7
    cp $09
    jr nz, .last_step
    call func_04_51e8
    jr z, .last_step        ; the passes are over: on through steps 10-16
    ld a, $01
    ld [bc], a
.last_step:
    ld a, [sA506]
    cp $11
    jp z, func_04_4e17
    ld hl, $4D12
    jp func_04_521e
.data $4D12, $4D37
.org $4D38

; ---- effects 21 and 24 ----
.assert $4D38
wave_effect_15_start:
    call wave_pattern_5b96
    ld hl, $4D60
    jp func_04_4df8
.assert $4D41
wave_effect_15_continue:
    call func_04_51b3
    ret nz
    call func_04_51b7
    cp $06
    jp z, func_04_4e1d
    ld hl, $4D56
    call func_04_51a6
    jp func_04_51c7
.data $4D56, $4D6B
.org $4D6C

; ---- effect 22 ----
.assert $4D6C
wave_effect_16_start:
    ld a, $0A
    ld [sA52F], a
    call wave_pattern_5b96
    ld hl, $4DA8
    call func_04_51ff
    jp func_04_4df8
.assert $4D7D
wave_effect_16_continue:
    call func_04_51b7
    cp $03
    jr nz, .slide
    call func_04_51e8
    jp z, func_04_4e1d
    cp $05
    jr nz, .restart
    xor a
    ld [sA506], a
    ld hl, $4DA8
    call func_04_51ff
    jp func_04_51c7
.restart:
    ld a, $01
    ld [bc], a
.slide:
    ld hl, $4DA4
    jp func_04_521e
.data $4DA4, $4DAD
.org $4DAE

; ---- effect 23 ----
.assert $4DAE
wave_effect_17_start:
    ld a, $07
    ld [sA52F], a
    ld hl, $5BA6
    call wave_pattern
    ld hl, $4DE5
    call func_04_51ff
    jp func_04_4df8
.assert $4DC2
wave_effect_17_continue:
    call func_04_51b3
    ret nz
    ld a, $02
    ld [de], a
    call func_04_51b7
    cp $03
    jr nz, .slide
    call func_04_51e8
    jp z, func_04_4e17
    ld a, $01
    ld [sA506], a
.slide:
    ld hl, $4DE1
    jp func_04_521e
.data $4DE1, $4DEA
.org $4DEB

; ---- effect 24: effect 21, unless another wave effect plays ----
.assert $4DEB
wave_effect_18_start:
    ld a, [sA471]
    and a
    ret nz
    jp wave_effect_15_start

; ---- start and end tails ----
.assert $4DF3
; Locked: only request 0x14 replaces it.
.entry func_04_4df3
    ld a, $01
    ld [sA538], a
.assert $4DF8
; HL = the first step record.
.entry func_04_4df8
    ld a, [sA470]
    ld [sA471], a
    push hl
    ld hl, sA43F
    set 7, [hl]             ; channel 3 held
    pop hl
    xor a
    ld [sA502], a
    ld [sA506], a
    ldh [rNR30], a
    jp func_04_51c7
.unreached $4E11, $4E16
.org $4E17
.assert $4E17
; The end record, then the end tail.
.entry func_04_4e17
    ld hl, $4E3C
    call func_04_51c7
.assert $4E1D
; Group 2's stop: the effect's state cleared, channel 3 back to the music with its wave pattern.
.entry func_04_4e1d
    xor a
    ld [sA502], a
    ld [sA506], a
    ld [sA471], a
    ldh [rNR30], a          ; the music switches the DAC on again with its next note
    ld [sA538], a
    ld hl, sA43F
    res 7, [hl]
    ld a, [sA436]           ; the music's wave pattern back in wave RAM
    ld l, a
    ld a, [sA437]
    ld h, a
.assert $4E39
    jp func_04_52a7
.data $4E3C, $4E41
.org $4E42
.assert $4E42
; Effect 19 plays nothing.
wave_effect_13:
    ret
.assert $4E43
; The wave pattern at HL into wave RAM with the DAC off.
wave_pattern:
    xor a
    ldh [rNR30], a
    jp func_04_52a7
.assert $4E49
wave_pattern_5bd6:
    ld hl, $5BD6
    jr wave_pattern
.assert $4E4E
wave_pattern_5be6:
    ld hl, $5BE6
    jr wave_pattern
.assert $4E53
wave_pattern_5bf6:
    ld hl, $5BF6
    jr wave_pattern
.assert $4E58
wave_pattern_5b96:
    ld hl, $5B96
    jr wave_pattern
.assert $4E5D
; A short step record: NR33, NR34, then the frames into sA502.
wave_short_record:
    ld b, $02
    ld c, low(rNR33)
    jp func_04_51d3
.assert $4E64
.endbody
