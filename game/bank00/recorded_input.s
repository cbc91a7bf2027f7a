; Recorded-input playback and recording (bank 0), called by the main loop after its joypad
; read. The table at 0xA300-0xA3FF holds two-byte entries (joypad bits, frame count), 0xFF ends
; it; 0xA2CF is the low byte of the current entry's address. Mode 0xA2CE: a non-zero high
; nibble records, else a non-zero low nibble plays back.

.bank 0
.body $38B9, $3946
.entry func_38b9
recorded_input:
    ld a, [$A2CE]
    and $F0
    jp nz, recorded_input_record
    ld a, [$A2CE]
    and $0F
    ret z
    ldh a, [$81]            ; Start on the real joypad ends the demonstration
    bit 3, a
    jp nz, .end
    ld a, $05               ; bank 05 for the rest of this frame
    ld [$2100], a
    ld a, [$A2D0]           ; the previous frame's bits, for the new presses
    ldh [$80], a
    ld a, [$A2CF]
    ld l, a
    ld h, $A3
.entry_loop:
    ld a, [hl+]
    cp $FF
    jp z, .end
    ld b, a
    ld a, [hl+]
    sub $01                 ; an entry whose count is used up is skipped in the same frame
    jr c, .entry_loop
    dec hl
    ld [hl-], a
    ldh a, [$80]
    xor b
    and b
    ldh [$81], a
    ld a, b
    ldh [$80], a
    ld a, l
    ld [$A2CF], a
    ret
.end:
    ld a, $04               ; the sound driver's soft reset, then the next demonstration
    ld [$A24E], a
    ld [$2100], a
    call $402D
    ld a, [$A0F0]
    inc a
    and $03
    ld [$A0F0], a
    jp $01E5

.assert $3911
recorded_input_record:
    ld a, [$A2CF]
    ld l, a
    ld h, $A3
    ld a, [hl]
    cp $FF
    jr nz, .append
    ld a, $06               ; the table is full: state 6
    ldh [$9B], a
    ret
.append:
    ldh a, [$80]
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
    ldh a, [$80]
    ld [hl+], a
    ld [hl], $01
    dec hl
.save:
    ld a, l
    ld [$A2CF], a
    ret
.endbody
