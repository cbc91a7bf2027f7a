; Recorded-input playback and recording (bank 0), called by the main loop after its joypad
; read. The table at 0xA300-0xA3FF holds two-byte entries (joypad bits, frame count), 0xFF ends
; it; 0xA2CF is the low byte of the current entry's address. Mode 0xA2CE: a non-zero high
; nibble records, else a non-zero low nibble plays back.

.include "../include/hardware.inc"
.include "../include/hram.inc"
.include "../include/sram.inc"
.include "../include/wram.inc"
.bank 0
.body $38B9, $3946
; Input recording and playback of the demos: records hFF80 into 0xA300 or plays the table back.
.entry func_38b9
    ld a, [sA2CE]
    and $F0
    jp nz, recorded_input_record
    ld a, [sA2CE]
    and $0F
    ret z
    ldh a, [hFF81]          ; Start on the real joypad ends the demonstration
    bit 3, a
    jp z, recorded_input_play

; The end of a demonstration: the sound driver's soft reset, then the next demonstration.
.assert $38CE
.entry func_38ce
    ld a, $04
    ld [sA24E], a
    ld [MBC_BANK], a
    call func_04_402d
    ld a, [sA0F0]
    inc a
    and $03
    ld [sA0F0], a
    jp func_01e5

recorded_input_play:
    ld a, $05               ; bank 05 for the rest of this frame
    ld [MBC_BANK], a
    ld a, [sA2D0]           ; the previous frame's bits, for the new presses
    ldh [hFF80], a
    ld a, [sA2CF]
    ld l, a
    ld h, high(sA300)
.entry_loop:
    ld a, [hl+]
    cp $FF
    jp z, func_38ce
    ld b, a
    ld a, [hl+]
    sub $01                 ; an entry whose count is used up is skipped in the same frame
    jr c, .entry_loop
    dec hl
    ld [hl-], a
    ldh a, [hFF80]
    xor b
    and b
    ldh [hFF81], a
    ld a, b
    ldh [hFF80], a
    ld a, l
    ld [sA2CF], a
    ret

.assert $3911
recorded_input_record:
    ld a, [sA2CF]
    ld l, a
    ld h, high(sA300)
    ld a, [hl]
    cp $FF
    jr nz, .append
    ld a, $06               ; the table is full: state 6
    ldh [hFF9B], a
    ret
.append:
    ldh a, [hFF80]
    ld b, a
    ld a, [hl+]
    cp b
    jr nz, .next_entry
    ld a, [hl]
    cp $FF
    jr z, .next_entry
    inc a
    ld [hl-], a
    jr .save
.next_entry:
    inc hl
    ld a, l
    cp $FE
    jr nz, .new_entry
    ld [hl], $FF
    jr .save
.new_entry:
    ldh a, [hFF80]
    ld [hl+], a
    ld [hl], $01
    dec hl
.save:
    ld a, l
    ld [sA2CF], a
.assert $3945
    ret
.assert $3946
; Nothing reaches the byte after the last RET.
.unreached $3946, $3946
.endbody
