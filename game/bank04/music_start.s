; Starting music: the music snapshot save and restore, the song request, the panning records
; and their cycle, the word copies of the song start, and the song start itself.

.include "../include/hardware.inc"
.include "../include/hram.inc"
.include "../include/sram.inc"
.include "../include/wram.inc"
.bank $04

.body $52B4, $52F6
; Snapshot save: 0xBA bytes of the music state from 0xA410 to 0xA490, the destination's low
; byte alone advancing (it runs on at 0xA400 after 0xA4FF).
.entry func_04_52b4
    ld hl, sA410
    ld de, sA490
    ld b, $BA
.save:
    ld a, [hl+]
    ld [de], a
    inc e
    dec b
    jr nz, .save
    ld a, $05
    ld [sA49F], a
    ret
.assert $52C8
; Snapshot restore: the 0xBA bytes back to 0xA410 and the saved song number current again.
.entry func_04_52c8
    ld hl, sA490
    ld de, sA410
    ld b, $BA
.restore:
    ld a, [hl+]
    ld [de], a
    inc de
    dec b
    jr nz, .restore
    ld a, [sA49F]
    ld [sA469], a
.assert $52DC
music_request_ignored:
    ret
.assert $52DD
music_request_stop:
    jp func_04_7f5e
.assert $52E0
; The song request: A = the request, HL = sA469. 0xFF stops all sound; 0x2B-0xFE start nothing.
.entry func_04_52e0
    cp $FF
.assert $52E2
    jr z, music_request_stop
    cp $2B
    jr nc, music_request_ignored
    ld [hl], a
    and $3F
    ld hl, $5244
    call func_04_5298
.assert $52F1
    call func_04_545a
.assert $52F4
    jp song_panning
.assert $52F7
.endbody

; The panning record of each song: mode, frames per step, four NR51 values.
.data $52F7, $53F2

.body $53F3, $5459
; The panning record of the song in sA469, its first NR51 value at once.
.assert $53F3
song_panning:
    ld a, [sA469]
    ld hl, $52F7
.find_record:
    cp $01
    jr z, .found
    ld bc, $0006
    add hl, bc
    dec a
    jr .find_record
.found:
    ld de, sA455
    ld a, [hl+]
    ld [de], a              ; mode
    inc e
    xor a
    ld [de], a              ; frame counter
    inc e
    ld a, [hl+]
    ld [de], a              ; frames per step
    inc e
    xor a
    ld [de], a              ; phase
    inc e
    ld a, [hl+]
    ld [de], a
    inc e
    ldh [rNR51], a
    ld a, [hl+]
    ld [de], a
    inc e
    ld a, [hl+]
    ld [de], a
    inc e
    ld a, [hl+]
    ld [de], a
    ret
.assert $5421
; The panning cycle, once a music frame: every sA457 frames the next of the four NR51 values,
; unless the song keeps its panning (mode 1).
.entry func_04_5421
    ld a, [sA455]
    cp $01
    ret z
    ld a, [sA456]
    inc a
    ld [sA456], a
    ld hl, sA457
    cp [hl]
    ret nz
    xor a
    ld [sA456], a
    ld a, [sA458]
    inc a
    ld [sA458], a
    and $03
    ld hl, sA459
    add a, l
    ld l, a
    ld a, [hl]
    ldh [rNR51], a
    ret
.assert $5449
; The word that the pointer at HL addresses, to DE and the byte after (E alone advancing);
; A = its high byte, BC = its address + 1, HL + 1.
.entry func_04_5449
    ld a, [hl+]
    ld c, a
    ld a, [hl]
    ld b, a
    ld a, [bc]
    ld [de], a
    inc bc
    inc e
    ld a, [bc]
    ld [de], a
    ret
.assert $5454
; The word at HL to DE and the byte after (E alone advancing); HL + 2, A = its high byte.
.entry func_04_5454
    ld a, [hl+]
    ld [de], a
    inc e
    ld a, [hl+]
    ld [de], a
    ret
.assert $545A
.endbody

.body $545A, $54FD
; Song start, HL = the song's header, the request still in sA468. Every effect ends; some songs
; set or clear the song mode sA50D, which picks the header's second length table and
; transposes by 4.
.entry func_04_545a
    call func_04_7f6b
.assert $545D
    ld a, [sA468]
    cp $02
    jr z, .normal_mode
    cp $03
    jr z, .normal_mode
    cp $0C
    jr z, .normal_mode
    cp $0F
    jr z, .normal_mode
    cp $18
    jr z, .normal_mode
    cp $09
    jr nz, .mode_kept
    ld a, $01
    ld [sA50D], a
    jr .mode_kept
.normal_mode:
    xor a
    ld [sA50D], a
.mode_kept:
.assert $5483
    ld a, [hl+]
    ld [sA400], a
    ld a, [sA50D]
    and a
    jr z, .transposed
    ld a, [sA400]
    add a, $04
    ld [sA400], a
.transposed:
.assert $5495
    ld de, sA401
    call func_04_5454
.assert $549B
    ld a, [sA50D]
    and a
    jr z, .second_table_skipped
    dec e
    call func_04_5454
.assert $54A5
    jr .order_lists
.second_table_skipped:
    inc hl
    inc hl
.order_lists:
.assert $54A9
    ld de, sA410
    call func_04_5454
.assert $54AF
    ld de, sA420
    call func_04_5454
.assert $54B5
    ld de, sA430
.assert $54B8
; Song start, resumable here: the order list of channel 3.
.entry func_04_54b8
    call func_04_5454
.assert $54BB
    ld de, sA440
.assert $54BE
; Song start, resumable here: the order list of channel 4, then the first patterns.
.entry func_04_54be
    call func_04_5454
.assert $54C1
    ; each channel's first pattern
    ld hl, sA410
    ld de, sA414
.assert $54C7
; Song start, resumable here: channel 1's first pattern.
.entry func_04_54c7
    call func_04_5449
.assert $54CA
    ld hl, sA420
.assert $54CD
; Song start, resumable here: channel 2's first pattern, then those of channels 3 and 4.
.entry func_04_54cd
    ld de, sA424
    call func_04_5449
.assert $54D3
    ld hl, sA430
    ld de, sA434
    call func_04_5449
.assert $54DC
    ld hl, sA440
    ld de, sA444
    call func_04_5449
.assert $54E5
    ld a, $01               ; every channel reads its first events in the next music pass
    ld [sA412], a
    ld [sA422], a
    ld [sA432], a
    ld [sA442], a
    xor a
    ld [sA41E], a
    ld [sA42E], a
    ld [sA43E], a
    ret
.assert $54FE
.endbody
