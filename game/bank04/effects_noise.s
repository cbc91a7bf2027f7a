; Effect engine 3: the eleven sound effects of the noise channel, among them the music's drum.
;
; The shape of the other engines: a start and a continue routine per effect from two tables,
; entered with DE = sA503 (frames left) and BC = sA508 (the step counter). The start tail
; holds channel 4 for the effect, the end tail gives it back. The drum (effect 3) plays two
; records in two frames and never holds the channel, so it keeps no later drum note away.

.include "../include/hardware.inc"
.include "../include/hram.inc"
.include "../include/sram.inc"
.include "../include/wram.inc"
.bank $04

; Start and continue routines of effects 1-0x0B.
.data $4E64, $4E79
.data $4E7A, $4E8F

.body $4E90, $51A5
; Group 3's frame (noise channel): a new request started, else the running effect stepped.
.entry func_04_4e90
    ld hl, sA478
    ld a, [hl]
    and a
    jr z, .continue
    ld a, [sA539]
    and a
    ret nz
    ld a, [hl]
    ld hl, $4E64
    jr .run
.continue:
    inc l                   ; sA479, the current effect
    ld a, [hl]
    and a
    ret z
    ld hl, $4E7A
.assert $4EA9
.run:
    call func_04_51a6
.assert $4EAC
    ld de, sA503
    ld bc, sA508
.assert $4EB2
    jp hl

; ---- effect 1 ----
.assert $4EB3
noise_effect_01_start:
    ld hl, $4EDC
    jp func_04_5163
.assert $4EB9
noise_effect_01_continue:
    call func_04_51b3
    ret nz
    call func_04_51b7
    cp $08
    jp z, func_04_5181
    ld hl, $4ECE
    call func_04_51a6
    jp func_04_51cd
.data $4ECE, $4EEA
.org $4EEB

; ---- effect 2: the envelope changes with every step ----
.assert $4EEB
noise_effect_02_start:
    ld a, $03
    ld [sA530], a
    ld hl, $4F34
    jp func_04_5163
.assert $4EF6
noise_effect_02_continue:
    call func_04_51b3
    ret nz
    call func_04_51b7
    cp $0C
    jr nz, .step
    jp func_04_5181
.step:
    bit 0, a
    ld a, $49
    jr z, .envelope
    ld a, $20
.envelope:
    ldh [rNR42], a
    ld a, $2F
    ldh [rNR41], a
    ld a, [sA508]
    ld hl, $4F1E
    call func_04_51a6
    jp noise_short_record
.data $4F1E, $4F4A
.org $4F4B

; ---- effect 3: the drum, two records in two frames ----
.assert $4F4B
noise_effect_03_start:
    ld a, $03
    ld [sA479], a
    ld hl, $4F60
    jp func_04_51cd
.assert $4F56
noise_effect_03_continue:
    xor a
    ld [sA479], a
    ld hl, $4F65
    jp func_04_51cd
.data $4F60, $4F69
.org $4F6A

; ---- effect 4: one record, not started again while it plays ----
.assert $4F6A
noise_effect_04_start:
    ld a, [sA479]
    cp $04
    ret z
    ld hl, $4F7D
    jp func_04_5163
.assert $4F76
noise_effect_04_continue:
    call func_04_51b3
    ret nz
    jp func_04_5181
.data $4F7D, $4F81
.org $4F82

; ---- effect 5 ----
.assert $4F82
noise_effect_05_start:
    ld hl, $4FAB
    jp func_04_5163
.assert $4F88
noise_effect_05_continue:
    call func_04_51b3
    ret nz
    call func_04_51b7
    cp $08
    jp z, func_04_5181
    ld hl, $4F9D
    call func_04_51a6
    jp noise_short_record
.data $4F9D, $4FC4
.org $4FC5

; ---- effect 6 ----
.assert $4FC5
noise_effect_06_start:
    ld hl, $4FEA
    jp func_04_5163
.assert $4FCB
noise_effect_06_continue:
    call func_04_51b3
    ret nz
    call func_04_51b7
    cp $06
    jp z, func_04_5181
    ld hl, $4FE0
    call func_04_51a6
    jp func_04_51cd
.data $4FE0, $5007
.org $5008

; ---- effect 7: two records, not started again while it plays ----
.assert $5008
noise_effect_07_start:
    ld a, [sA479]
    cp $07
    ret z
    ld hl, $5026
    jp func_04_5163
.assert $5014
noise_effect_07_continue:
    call func_04_51b3
    ret nz
    call func_04_51b7
    cp $02
    jp z, func_04_5181
    ld hl, $502B
    jp func_04_51cd
.data $5026, $502F
.org $5030

; ---- effect 8: whole records, then only the pitch at a fixed envelope ----
.assert $5030
noise_effect_08_start:
    ld hl, $506D
    jp func_04_5163
.assert $5036
noise_effect_08_continue:
    call func_04_51b3
    ret nz
    call func_04_51b7
    cp $0A
    jp z, func_04_517b
    ld hl, $505B
    cp $05
    jr nc, .pitch_only
    call func_04_51a6
    jp func_04_51cd
.pitch_only:
    call func_04_51a6
    inc hl
    inc hl
    ld a, $20
    ldh [rNR42], a
    jp noise_short_record
.data $505B, $5085
.org $5086

; ---- effect 9 ----
.assert $5086
noise_effect_09_start:
    ld hl, $50C4
    jp func_04_5163
.assert $508C
noise_effect_09_continue:
    call func_04_51b3
    ret nz
    call func_04_51b7
    cp $0C
    jr nz, .record
    jp func_04_5181
.record:
    ld hl, $50AE
    call func_04_51a6
    cp $06                  ; steps 4 and 8 (A is the doubled index) are whole records
    jr z, .whole
    cp $0E
    jr z, .whole
    jp noise_short_record
.whole:
    jp func_04_51cd
.data $50AE, $50DB
.org $50DC

; ---- effect 10 ----
.assert $50DC
noise_effect_0a_start:
    ld a, $05
    ld [sA530], a
    ld hl, $5108
    jp func_04_5163
.assert $50E7
noise_effect_0a_continue:
    call func_04_51b3
    ret nz
    call func_04_51b7
    cp $07
    jp z, func_04_517b
    ld hl, $50FC
    call func_04_51a6
    jp noise_short_record
.data $50FC, $511B
.org $511C

; ---- effect 11 ----
.assert $511C
noise_effect_0b_start:
    ld hl, $5145
    jp func_04_5163
.assert $5122
noise_effect_0b_continue:
    call func_04_51b3
    ret nz
    call func_04_51b7
    cp $08
    jp z, func_04_5181
    ld hl, $5137
    call func_04_51a6
    jp func_04_51cd
.data $5137, $5162
.org $5163

; ---- start and end tails ----
.assert $5163
; HL = the first step record.
.entry func_04_5163
    ld a, [sA478]
    ld [sA479], a
    xor a
    ld [sA503], a
    ld [sA508], a
    ld a, [sA44F]
    set 7, a                ; channel 4 held
    ld [sA44F], a
    jp func_04_51cd
.assert $517B
; The end record, then the end tail.
.entry func_04_517b
    ld hl, $519A
    call func_04_51cd
.assert $5181
; The channel sounds on with what the last record left.
.entry func_04_5181
    xor a
    ld [sA479], a
    ld [sA503], a
    ld [sA508], a
    ld [sA530], a
    ld [sA539], a
    ld a, [sA44F]
    res 7, a
    ld [sA44F], a
    ret
.data $519A, $519E
.org $519F
.assert $519F
; A short step record: NR43, NR44, then the frames into sA503.
noise_short_record:
    ld b, $02
    ld c, low(rNR43)
    jp func_04_51d3
.assert $51A6
.endbody
