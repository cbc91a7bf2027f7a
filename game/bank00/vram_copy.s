; Video-RAM copies while the LCD runs, and the palette bank (bank 0).
;
; The copies wait for a free moment of the LCD (STAT bit 1 clear) before every group of four
; bytes; the count must be a multiple of four (0 copies 64 KiB). The character-set load fills
; 0x8000-0x87FF of both VRAM banks from one ROM bank and leaves bank 0x24 mapped, the bank of its
; caller, the colour-request handler.

.include "../include/hardware.inc"
.include "../include/hram.inc"
.include "../include/sram.inc"
.include "../include/wram.inc"
.bank 0

; BC bytes from HL to DE, four per wait.
.body $1926, $1940
.entry func_1926
    ldh a, [rSTAT]
    bit 1, a
    jr nz, func_1926
    ld a, [hl+]
    ld [de], a
    inc de
    ld a, [hl+]
    ld [de], a
    inc de
    ld a, [hl+]
    ld [de], a
    inc de
    ld a, [hl+]
    ld [de], a
    inc de
    dec bc
    dec bc
    dec bc
    dec bc
    ld a, b
    or c
    jr nz, func_1926
    ret
.assert $1941
.endbody

; B bytes from DE to HL (0: 256); nothing calls it.
.body $1941, $1947
.entry func_1941
    ld a, [de]
    ld [hl+], a
    inc de
    dec b
    jr nz, func_1941
    ret
.assert $1948
.endbody

; The palette bank for the uploads, without the shadow: A = 0x80 (index 0, auto-increment),
; B = 0x40 bytes.
.body $1948, $1951
.entry func_1948
    ld a, $26
    ld [MBC_BANK], a
    ld a, $80
    ld b, $40
    ret
.assert $1952
.endbody

; A character set: the caller's copy from ROM bank A into the selected VRAM bank (0), then
; 0x800 bytes from 0x4A00 of the same bank into VRAM bank 1 at 0x8000.
.body $1952, $1973
.entry func_1952
    ld [MBC_BANK], a
    call func_1926
    ld hl, rVBK
    set 0, [hl]
    ld hl, $4A00
    ld bc, $0800
    ld de, $8000
    call func_1926
    ld hl, rVBK
    res 0, [hl]
    ld a, $24
    ld [MBC_BANK], a
    ret
.assert $1974
.endbody

; The copy into VRAM bank 1; HL is left at rVBK.
.body $1A76, $1A85
.entry func_1a76
    push hl
    ld hl, rVBK
    set 0, [hl]
    pop hl
    call func_1926
    ld hl, rVBK
    res 0, [hl]
    ret
.assert $1A86
.endbody
