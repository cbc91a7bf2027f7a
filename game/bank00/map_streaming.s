; Level-map streaming (bank 0): blocks of the block map at 0xB000 become records of the
; background-map update queue at 0xAA00, one strip of 16 blocks (a row or a column) at a time;
; the queue is written to video RAM at the next VBlank through the flush hook below.
;
; A queue record: BG-map address (low, high; high 0x00 ends the queue) and the four tile numbers
; of the block (top-left, top-right, bottom-left, bottom-right).

.include "../include/hardware.inc"
.include "../include/hram.inc"
.include "../include/sram.inc"
.include "../include/wram.inc"
.bank 0

; The in-level streaming step: one edge per frame, chosen by the frame counter (0 top row,
; 1 bottom row, 2 left column, 3 right column), served when the camera code has flagged it in
; sA223. The strips lie just outside the view: rows at camera Y -/+ 0x78, columns at camera X
; - 0x80 and + 0x70.
.body $0879, $0AFA
.entry func_0879
    ld a, [sA258]
    ld [sA24E], a
    ld [MBC_BANK], a
    ld a, $00                   ; LD A,0 (as the level start resets the queue) lands 0x08AD
    ldh [hFFAF], a
    ld a, $AA
    ldh [hFFB0], a
    ld a, $00
    ld [sA24C], a
    ldh a, [hFF97]
    and $03
    jr z, .top
    cp $01
    jp z, streaming_bottom
    cp $02
    jp z, streaming_left
    jp streaming_right
.top:
    ld a, [sA223]
    bit 6, a
    ret z
    ld a, $FF
    ld [sA24C], a
.assert $08AD
; The top row for the current camera; the level start fills the background map with it.
.entry func_08ad
    ldh a, [hFFCA]
    sub $80
    ldh [hFFCE], a
    ldh a, [hFFCB]
    sbc $00
    and $0F
    ldh [hFFCF], a
    ldh a, [hFFC8]
    sub $78
    ldh [hFFCC], a
    ldh a, [hFFC9]
    sbc $00
    and $0F
    ldh [hFFCD], a
    ld a, [sA223]
    res 6, a
    ld [sA223], a
    jp func_0969
streaming_bottom:
    ld a, [sA223]
    bit 7, a
    ret z
    ld a, $FF
    ld [sA24C], a
    ldh a, [hFFCA]
    sub $80
    ldh [hFFCE], a
    ldh a, [hFFCB]
    sbc $00
    and $0F
    ldh [hFFCF], a
    ldh a, [hFFC8]
    add $78
    ldh [hFFCC], a
    ldh a, [hFFC9]
    adc $00
    and $0F
    ldh [hFFCD], a
    ld a, [sA223]
    res 7, a
    ld [sA223], a
    jr func_0969
streaming_left:
    ld a, [sA223]
    bit 5, a
    ret z
    ld a, $FF
    ld [sA24C], a
    ldh a, [hFFCA]
    sub $80
    ldh [hFFCE], a
    ldh a, [hFFCB]
    sbc $00
    and $0F
    ldh [hFFCF], a
    ldh a, [hFFC8]
    sub $78
    ldh [hFFCC], a
    ldh a, [hFFC9]
    sbc $00
    and $0F
    ldh [hFFCD], a
    ld a, [sA223]
    res 5, a
    ld [sA223], a
    jp func_0a35
streaming_right:
    ld a, [sA223]
    bit 4, a
    ret z
    ld a, $FF
    ld [sA24C], a
    ldh a, [hFFCA]
    add $70
    ldh [hFFCE], a
    ldh a, [hFFCB]
    adc $00
    and $0F
    ldh [hFFCF], a
    ldh a, [hFFC8]
    sub $78
    ldh [hFFCC], a
    ldh a, [hFFC9]
    sbc $00
    and $0F
    ldh [hFFCD], a
    ld a, [sA223]
    res 4, a
    ld [sA223], a
    jp func_0a35
.assert $0969

; A row strip: 16 blocks to the right of the origin hFFCC-hFFCF. The BG map wraps at 32 tiles,
; the block-map cursor within its 256-block row.
.entry func_0969
    ld a, [sA223]               ; both row flags served
    and $3F
    ld [sA223], a
    ld a, $10
    ldh [hFFAE], a
    ldh a, [hFFCC]              ; BG address: 0x9800 + 0x40 * block row + 2 * block column
    and $F0
    ld l, a
    ld h, $00
    add hl, hl
    add hl, hl
    ld de, $9800
    add hl, de
    ldh a, [hFFCE]
    and $F0
    swap a
    add a
    ld e, a
    ld d, $00
    add hl, de
    ld a, l
    ldh [hFFAA], a
    ld a, h
    ldh [hFFAB], a
    ldh a, [hFFCD]              ; block-map cursor: page 0xB0 + Y >> 4, column X >> 4
    and $0F
    swap a
    add $B0
    ld b, a
    ldh a, [hFFCC]
    swap a
    and $0F
    or b
    ld [sA204], a
    ldh a, [hFFCF]
    and $0F
    swap a
    ld b, a
    ldh a, [hFFCE]
    swap a
    and $0F
    or b
    ld [sA203], a
.row_block:
    ld a, [sA204]
    ld h, a
    ld a, [sA203]
    ld l, a
    ld a, [hl]                  ; the block's four tiles from 0xA600 + 4 * kind
    ld l, a
    ld h, $00
    add hl, hl
    add hl, hl
    ld de, sA600
    add hl, de
    ld a, [hl+]
    ld [sA208], a
    ld a, [hl+]
    ld [sA209], a
    ld a, [hl+]
    ld [sA20A], a
    ld a, [hl]
    ld [sA20B], a
    ldh a, [hFFAF]              ; the record at the write pointer
    ld l, a
    ldh a, [hFFB0]
    ld h, a
    ldh a, [hFFAA]
    ld [hl+], a
    ldh a, [hFFAB]
    ld [hl+], a
    ld a, [sA208]
    ld [hl+], a
    ld a, [sA209]
    ld [hl+], a
    ld a, [sA20A]
    ld [hl+], a
    ld a, [sA20B]
    ld [hl+], a
    ld a, l
    ldh [hFFAF], a
    ld a, h
    ldh [hFFB0], a
    ld a, [sA203]               ; next block to the right, within the same row
    inc a
    ld [sA203], a
    ldh a, [hFFAA]              ; two tile columns on; bit 5 cleared wraps column 32 to 0
    add $02
    ldh [hFFAA], a
    ldh a, [hFFAB]
    adc $00
    and $9B
    ldh [hFFAB], a
    ldh a, [hFFAA]
    and $DF
    ldh [hFFAA], a
    ldh a, [hFFAE]
    dec a
    ldh [hFFAE], a
    jr nz, .row_block
    ldh a, [hFFAF]              ; end marker; the pointer stays on it for a later strip
    ld l, a
    ldh a, [hFFB0]
    ld h, a
    xor a
    ld [hl+], a
    ld [hl], a
    ret
.row_end:
.unreached .row_end, $0A34
.org $0A35

; A column strip: 16 blocks down from the origin; the BG map wraps from tile row 32 to 0.
.entry func_0a35
    ld a, [sA223]               ; both column flags served
    and $CF
    ld [sA223], a
    ld a, $10
    ldh [hFFAE], a
    ldh a, [hFFCC]
    and $F0
    ld l, a
    ld h, $00
    add hl, hl
    add hl, hl
    ld de, $9800
    add hl, de
    ldh a, [hFFCE]
    and $F0
    swap a
    add a
    ld e, a
    ld d, $00
    add hl, de
    ld a, l
    ldh [hFFAA], a
    ld a, h
    ldh [hFFAB], a
    ldh a, [hFFCD]
    and $0F
    swap a
    add $B0
    ld b, a
    ldh a, [hFFCC]
    swap a
    and $0F
    or b
    ld [sA204], a
    ldh a, [hFFCF]
    and $0F
    swap a
    ld b, a
    ldh a, [hFFCE]
    swap a
    and $0F
    or b
    ld [sA203], a
.column_block:
    ld a, [sA204]
    ld h, a
    ld a, [sA203]
    ld l, a
    ld a, [hl]
    ld l, a
    ld h, $00
    add hl, hl
    add hl, hl
    ld de, sA600
    add hl, de
    ld a, [hl+]
    ld [sA208], a
    ld a, [hl+]
    ld [sA209], a
    ld a, [hl+]
    ld [sA20A], a
    ld a, [hl]
    ld [sA20B], a
    ldh a, [hFFAF]
    ld l, a
    ldh a, [hFFB0]
    ld h, a
    ldh a, [hFFAA]
    ld [hl+], a
    ldh a, [hFFAB]
    ld [hl+], a
    ld a, [sA208]
    ld [hl+], a
    ld a, [sA209]
    ld [hl+], a
    ld a, [sA20A]
    ld [hl+], a
    ld a, [sA20B]
    ld [hl+], a
    ld a, l
    ldh [hFFAF], a
    ld a, h
    ldh [hFFB0], a
    ld a, [sA204]               ; next block row down
    inc a
    ld [sA204], a
    ldh a, [hFFAA]              ; two tile rows on
    add $40
    ldh [hFFAA], a
    ldh a, [hFFAB]
    adc $00
    and $9B
    ldh [hFFAB], a
    ldh a, [hFFAE]
    dec a
    ldh [hFFAE], a
    jr nz, .column_block
    ldh a, [hFFAF]
    ld l, a
    ldh a, [hFFB0]
    ld h, a
    xor a
    ld [hl+], a
    ld [hl], a
    ret
.column_end:
.unreached .column_end, $0AFA
.endbody

; The queue flushed through bank 0x24 (tiles to VRAM bank 0, their attributes to bank 1), then
; the bank the shadow names again. Called at VBlank or with the LCD off, so no interrupt can map
; the shadow's bank while 0x24 is mapped unrecorded.
.body $0AFB, $0B09
.entry func_0afb
    ld a, $24
    ld [MBC_BANK], a
    call func_24_79b5
    ld a, [sA24E]
    ld [MBC_BANK], a
    ret
.assert $0B0A
.endbody

; Nothing reaches the bytes between the flush hook and the camera routine.
.unreached $0B0A, $0B29
