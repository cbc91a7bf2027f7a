; The closing sequence: game states 0x12 and 0x13 and the step routines that run it.
; State 0x13 runs one step per frame from the table below; a step either returns at once while
; what it waits for (the frame countdown 0xA266/0xA267, a queued VRAM copy, a moving line) has
; not come, or prepares the next step and moves the sub-state 0xA2DD on by one. The main loop
; does not tick the sound driver in state 0x13, so every step does it itself (through 0x2A96 or
; the wave band).
;
; Encodings: this bank addresses its variables and the queued-copy registers in HRAM with
; three-byte loads and stores throughout; where a shorter form would also do, the chosen one
; keeps the steps at the addresses the table names.

.include "../include/hardware.inc"
.include "../include/hram.inc"
.include "../include/sram.inc"
.include "../include/wram.inc"
.bank $1A

; Game state 0x12: the sequence starts from its first step; the next frame runs state 0x13.
.body $4000, $400E
.entry func_1a_4000
    xor a
    ld [sA2DD], a
    ld [sA2DC], a
    ld a, [hFF9B]
    inc a
    ld [hFF9B], a
    ret
.assert $400F
.endbody

; Game state 0x13: this frame's step, then the sprites that the step did not draw again
; are taken out of the buffer.
.body $400F, $4019
.entry func_1a_400f
    call func_1a_4016
.assert $4012
    call $2B4F
.assert $4015
    ret
.assert $4016
; The closing sequence's step dispatch by sA2DD (the step returns to 1A:4012).
.entry func_1a_4016
    ld a, [sA2DD]
    rst $28             ; the step table follows; the step returns to 0x4012
.assert $401A
.endbody

; The step table: 20 words, one step routine per sub-state.
.data $401A, $4041

; The picture's object while the font copy is still queued; then the jingle and a short pause.
.body $4042, $4062
.entry func_1a_4042
    call func_1a_44c5
    call $2A96
    ld a, [sA248]
    and a
    ret nz
    ld a, [sA2DD]
    inc a
    ld [sA2DD], a
    ld a, $06
    ld [sA460], a
    xor a               ; one byte shorter than the other steps' loads of 0: lands 0x4063
    ld [sA267], a
    ld a, $40
    ld [sA266], a
    ret
.assert $4063
.endbody

; Once no copy is pending: the font (128 tiles of this bank) queued for VRAM 0x8000.
.body $4063, $409D
.entry func_1a_4063
    call func_1a_44c5
    call $2A96
    ld a, [sA248]
    and a
    ret nz
    ld a, $1A
    ld [sA265], a
    ld a, low($4656)
    ld [hFFB1], a
    ld a, high($4656)
    ld [hFFB2], a
    ld a, low($8000)
    ld [hFFB3], a
    ld a, high($8000)
    ld [hFFB4], a
    ld a, low($0800)
    ld [hFFB5], a
    ld a, high($0800)
    ld [hFFB6], a
    ld a, $FF
    ld [sA248], a       ; published last: the VBlank handler starts on it
    ld a, [sA2DD]
    inc a
    ld [sA2DD], a
    ret
.assert $409E
.endbody

; The wave band until the countdown has run out.
.body $4125, $4138
.entry func_1a_4125
    call func_1a_4400
    ld a, [sA266]
    ld b, a
    ld a, [sA267]
    or b
    ret nz
    ld a, [sA2DD]
    inc a
    ld [sA2DD], a
    ret
.assert $4139
.endbody

; The wave band until the copy is done; then the second picture's colours.
.body $4139, $4147
.entry func_1a_4139
    call func_1a_4400
    ld a, [sA248]
    and a
    ret nz
    ld a, [sA2DD]
    inc a
.assert $4145
    jp func_1a_5e3e
.assert $4148
.endbody
.unreached $4148, $4148

; The wave band until no copy is pending; then the second picture's 256 tiles from bank 0x10
; are queued for 0x8800, with a countdown for the copy's 64 frames, and its colours loaded.
.body $4149, $4189
.entry func_1a_4149
    call func_1a_4400
    ld a, [sA248]
    and a
    ret nz
    ld a, $10
    ld [sA265], a
    ld a, low($6000)
    ld [hFFB1], a
    ld a, high($6000)
    ld [hFFB2], a
    ld a, low($8800)
    ld [hFFB3], a
    ld a, high($8800)
    ld [hFFB4], a
    ld a, low($1000)
    ld [hFFB5], a
    ld a, high($1000)
    ld [hFFB6], a
    ld a, $FF
    ld [sA248], a
    ld a, $02
    ld [sA267], a
    ld a, $00
    ld [sA266], a
    ld a, [sA2DD]
    inc a
.assert $4187
    jp func_1a_5e10
.assert $418A
.endbody
.unreached $418A, $418A

; The animated object at its fixed place until the countdown has run out.
.body $41D2, $41FC
.entry func_1a_41d2
    call $2A96
    call func_1a_44e0
    ld a, [sA266]
    ld b, a
    ld a, [sA267]
    or b
    ret nz
    ld a, $00
    ld [sA267], a
    ld a, $40
    ld [sA266], a
    ld a, [sA2DD]
    inc a
    ld [sA2DD], a
    ld a, $07
    ld [sA460], a
    ld a, $2C
    ld [sA2E1], a
    ret
.assert $41FD
.endbody

; The object below the figure until the countdown has run out.
.body $41FD, $421D
.entry func_1a_41fd
    call $2A96
    call func_1a_44c5
    ld a, [sA266]
    ld b, a
    ld a, [sA267]
    or b
    ret nz
    ld a, $02
    ld [sA267], a
    ld a, $00
    ld [sA266], a
    ld a, [sA2DD]
    inc a
    ld [sA2DD], a
    ret
.assert $421E
.endbody

; Nothing drawn until the countdown has run out; then the six-tile patch is asked of the
; VBlank routine.
.body $421E, $4240
.entry func_1a_421e
    call $2A96
    ld a, [sA266]
    ld b, a
    ld a, [sA267]
    or b
    ret nz
    ld a, $01
    ld [sA267], a
    ld a, $80
    ld [sA266], a
    ld a, [sA2DD]
    inc a
    ld [sA2DD], a
    ld a, $FF
    ld [sA2E2], a
    ret
.assert $4241
.endbody

; The figure behind the background at its start place until the countdown has run out.
.body $4241, $4266
.entry func_1a_4241
    ld a, $2C
    ld [sA2E1], a
    call func_1a_4492
    call $2A96
    ld a, [sA266]
    ld b, a
    ld a, [sA267]
    or b
    ret nz
    ld a, $01
    ld [sA267], a
    ld a, $80
    ld [sA266], a
    ld a, [sA2DD]
    inc a
    ld [sA2DD], a
    ret
.assert $4267
.endbody

; The figure rises one line every fourth frame until it is back at line 0x2C (a full turn of
; the byte when it starts there).
.body $428E, $42B9
.entry func_1a_428e
    ld a, [hFF97]
    and $03
    jr nz, .draw
    ld a, [sA2E1]
    dec a
    ld [sA2E1], a
.draw:
    call func_1a_4492
    call $2A96
    ld a, [sA2E1]
    cp $2C
    ret nz
    ld a, $00
    ld [sA267], a
    ld a, $20
    ld [sA266], a
    ld a, [sA2DD]
    inc a
    ld [sA2DD], a
    ret
.assert $42BA
.endbody

; The figure in front sinks one line every fourth count of the countdown; at its end the wave
; band is closed up to line 0x0D.
.body $42BA, $42ED
.entry func_1a_42ba
    ld a, [sA266]
    and $03
    jr nz, .draw
    ld a, [sA2E1]
    inc a
    ld [sA2E1], a
.draw:
    call func_1a_445f
    call $2A96
    ld a, [sA266]
    ld b, a
    ld a, [sA267]
    or b
    ret nz
    ld a, $00
    ld [sA267], a
    ld a, $20
    ld [sA266], a
    ld a, [sA2DD]
    inc a
    ld [sA2DD], a
    ld a, $0D
    ld [sA2DF], a
    ret
.assert $42EE
.endbody

; The figure in front until the countdown has run out.
.body $42EE, $430E
.entry func_1a_42ee
    call func_1a_445f
    call $2A96
    ld a, [sA266]
    ld b, a
    ld a, [sA267]
    or b
    ret nz
    ld a, $00
    ld [sA267], a
    ld a, $80
    ld [sA266], a
    ld a, [sA2DD]
    inc a
    ld [sA2DD], a
    ret
.assert $430F
.endbody

; The flash: the figure in front, and the monochrome palette shadows blanked or normal by the
; table below, one byte for every 16 counts of the countdown. Bit 3 of the countdown's two
; bytes ORed together shows the normal shadows in between. The sound driver is not ticked.
.body $430F, $4366
.entry func_1a_430f
    call func_1a_445f
    ld a, [sA266]
    ld b, a
    ld a, [sA267]
    or b
    jr z, .done
    bit 3, a
    jr z, .normal
    ld a, [sA267]
    and $0F
    swap a
    ld b, a
    ld a, [sA266]
    swap a
    and $0F
    or b                ; bits 4-11 of the countdown
    ld e, a
    ld d, $00
    ld hl, $4367
    add hl, de
    ld a, [hl]
    cp $FF
    jr z, .done
    and a
    jr z, .normal
    ld a, $00
    ld [sA27E], a
    ld a, $00
    ld [sA27F], a
    ld a, $00
    ld [sA280], a
    ret
.normal:
    ld a, $E1
    ld [sA27E], a
    ld a, $D2
    ld [sA27F], a
    ld a, $39
    ld [sA280], a
    ret
.done:
    ld a, [sA2DD]
    inc a
    ld [sA2DD], a
    ret
.assert $4367
.endbody

; The flash table: 0xFF ends the flash, 0 the normal shadows, anything else blank ones.
.data $4367, $4397

; The wave band closes one line every other frame, down to line 0x0D.
.body $4398, $43BC
.entry func_1a_4398
    call func_1a_4400
    ld a, [hFF97]
    and $01
    ld b, a
    ld a, [sA2DF]
    sub b
    ld [sA2DF], a
    cp $0D
    ret nz
    ld a, $00
    ld [sA267], a
    ld a, $C0
    ld [sA266], a
    ld a, [sA2DD]
    inc a
    ld [sA2DD], a
    ret
.assert $43BD
.endbody

; The wave band opens one line every other frame, down to line 0x8B; then the second
; picture's map is queued (over any copy still pending) and the colours of the next part are
; loaded.
.body $43BD, $43FA
.entry func_1a_43bd
    call func_1a_4400
    ld a, [hFF97]
    and $01
    ld b, a
    ld a, [sA2DF]
    add b
    ld [sA2DF], a
    cp $8B
    ret nz
    ld a, $1A
    ld [sA265], a
    ld a, low($5096)
    ld [hFFB1], a
    ld a, high($5096)
    ld [hFFB2], a
    ld a, low($9800)
    ld [hFFB3], a
    ld a, high($9800)
    ld [hFFB4], a
    ld a, low($0400)
    ld [hFFB5], a
    ld a, high($0400)
    ld [hFFB6], a
    ld a, $FF
    ld [sA248], a
.assert $43F8
    jp func_1a_5e00
.assert $43FB
.endbody
.unreached $43FB, $43FF
