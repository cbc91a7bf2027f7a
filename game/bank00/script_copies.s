; Script commands 0xB and 0x0: graphics into VRAM while the LCD runs. Neither copies by
; itself: each fills the queued-copy parameters, which the VBlank handler works through 64
; bytes a frame, and waits frame by frame until the handler has cleared the pending flag.

.include "../include/hardware.inc"
.include "../include/hram.inc"
.include "../include/sram.inc"
.include "../include/wram.inc"
.bank 0

.body $2202, $22DE
; 0xBn, bank, source: a fixed block to one of the two tile areas. The bank is only recorded:
; the VBlank handler maps it for each chunk and again at its end.
.entry func_2202
    ld a, [hl+]
    and $0F
    ld b, a
    ld a, [hl+]
    ld [sA24E], a
    ld [sA265], a
    ld a, [hl+]
    ldh [hFFB1], a
    ld a, [hl+]
    ldh [hFFB2], a
    ld a, b
    cp $01
    jr z, .tiles_9200
    cp $03
    jr z, .tiles_8b00_long
    ld a, $00           ; 0x380 bytes to 0x8B00
    ldh [hFFB3], a
    ld a, $8B
    ldh [hFFB4], a
    ld a, $80
    ldh [hFFB5], a
    ld a, $03
    ldh [hFFB6], a
    jp script_copy_wait
.tiles_9200:
    ld a, $00           ; 0x600 bytes to 0x9200
    ldh [hFFB3], a
    ld a, $92
    ldh [hFFB4], a
    ld a, $00
    ldh [hFFB5], a
    ld a, $06
    ldh [hFFB6], a
    jp script_copy_wait
.tiles_8b00_long:
    ld a, $00           ; 0x400 bytes to 0x8B00
    ldh [hFFB3], a
    ld a, $8B
    ldh [hFFB4], a
    ld a, $00
    ldh [hFFB5], a
    ld a, $04
    ldh [hFFB6], a
    jp script_copy_wait
; Bytes that no path reaches.
.unreached @, $226C

.org $226D
; 0x0n, bank, source, destination, count: any block. The bank is mapped at once, so the six
; parameter bytes come from it when the script lies in 0x4000-0x7FFF. With n = 1 or 2 the
; source is also kept in sA808/sA809.
.entry func_226d
    ld a, [hl+]
    and $0F
    ld b, a
    ld a, [hl+]
    ld [sA24E], a
    ld [sA265], a
    ld [MBC_BANK], a
    ld a, [hl+]
    ldh [hFFB1], a
    ld c, a
    ld a, b
    cp $01
    jr z, .keep_low
    cp $02
    jr nz, .high
.keep_low:
    ld a, c
    ld [sA808], a
.high:
    ld a, [hl+]
    ldh [hFFB2], a
    ld c, a
    ld a, b
    cp $01
    jr z, .keep_high
    cp $02
    jr nz, .destination
.keep_high:
    ld a, c
    ld [sA809], a
.destination:
    ld a, [hl+]
    ldh [hFFB3], a
    ld a, [hl+]
    ldh [hFFB4], a
    ld a, [hl+]
    ldh [hFFB5], a
    ld a, [hl+]
    ldh [hFFB6], a
    jp script_copy_wait
.unreached @, $22B8

.org $22B9
; The wait both commands share. Returns with A = 0 once the last chunk is in VRAM.
.assert $22B9
script_copy_wait:
    ld a, $FF
    ld [sA248], a       ; the parameters are complete before the flag is set
.frame:
    ld a, [sA28C]
    and a
    jr z, .wait
.assert $22C4
    call func_2d0a      ; objects and sprites go on meanwhile (nothing sets sA28C)
.assert $22C7
    call func_0652
    ld a, $01
    ld [sA24E], a
    ld [MBC_BANK], a
.assert $22D2
    call func_2cff
.wait:
    call func_2728
    ld a, [sA248]
    and a
    jr nz, .frame
.assert $22DE
    ret
.endbody

; A routine that nothing calls or jumps to (a queued copy waited for with the window moved).
.unreached $22DF, $2322
