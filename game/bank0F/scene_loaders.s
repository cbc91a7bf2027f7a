; The loaders of the eight scene screens (sub-modes 1 to 8). Each switches the LCD off, puts the
; screen's tiles and background map into VRAM and far-jumps into the screen's colour hook; the
; hook's chain (palettes, attribute map) far-jumps on to the screen's start routine, whose RET is
; the only one of the chain: it returns to whoever called the loader. The small shared tiles
; follow the colour variant (hFFF6).

.include "../include/hardware.inc"
.include "../include/hram.inc"
.include "../include/sram.inc"
.include "../include/wram.inc"
.bank $0F

; The sub-mode-2 scene.
.body $50FF, $5133
.entry func_0f_50ff
    call func_0348      ; LCD off
.assert $5102
    ld a, $0D           ; the tile set's routine sets the bank
    ld bc, $0200
.assert $5107
    call func_0f_7909   ; A = 0x24, HL = the shared tiles of the colour variant
.assert $510A
    ld de, $8000
    call func_2bfb
.assert $5110
    ld a, $0E
    ld bc, $1600
    ld hl, $5A00
    ld de, $8200
    call func_2bfb
.assert $511E
    ld a, $0E
    ld bc, $0400
    ld hl, $7240
    ld de, $9800
    call func_2bfb
.assert $512C
    ld a, $26
    ld hl, $7BDF
.assert $5131
    jp func_191a        ; on to the colour hook: attribute map 1, start routine of sub-mode 2
.assert $5134
.endbody
.unreached $5134, $5136

; The sub-mode-1 scene.
.body $5208, $523C
.entry func_0f_5208
    call func_0348      ; LCD off
.assert $520B
    ld a, $0D           ; the tile set's routine sets the bank
    ld bc, $0200
.assert $5210
    call func_0f_7909   ; A = 0x24, HL = the shared tiles of the colour variant
.assert $5213
    ld de, $8000
    call func_2bfb
.assert $5219
    ld a, $0E
    ld bc, $1600
    ld hl, $4200
    ld de, $8200
    call func_2bfb
.assert $5227
    ld a, $0E
    ld bc, $0400
    ld hl, $7000
    ld de, $9800
    call func_2bfb
.assert $5235
    ld a, $26
    ld hl, $7A77
.assert $523A
    jp func_191a        ; on to the colour hook: attribute map 6, start routine of sub-mode 1
.assert $523D
.endbody
.unreached $523D, $523F

; The sub-mode-3 scene: its small tiles are its own, in both colour variants.
.body $5371, $53A5
.entry func_0f_5371
    call func_0348      ; LCD off
.assert $5374
    ld a, $0D
    ld bc, $0200
    ld hl, $4000
    ld de, $8000       ; its own small tiles, whatever the colour variant
    call func_2bfb
.assert $5382
    ld a, $0D
    ld bc, $1600
    ld hl, $5A00
    ld de, $8200
    call func_2bfb
.assert $5390
    ld a, $0E
    ld bc, $0400
    ld hl, $76C0
    ld de, $9800
    call func_2bfb
.assert $539E
    ld a, $26
    ld hl, $7969
.assert $53A3
    jp func_191a        ; on to the colour hook: attribute map 3, start routine of sub-mode 3
.assert $53A6
.endbody
.unreached $53A6, $53A8

; The sub-mode-4 scene: a map of 18 rows, and rows 24-31 filled with the blank tile 0x7E
; (0x9BFF is left as it is).
.body $549F, $54DE
.entry func_0f_549f
    call func_0348      ; LCD off
.assert $54A2
    ld a, $0D           ; the tile set's routine sets the bank
    ld bc, $0200
.assert $54A7
    call func_0f_7909   ; A = 0x24, HL = the shared tiles of the colour variant
.assert $54AA
    ld de, $8000
    call func_2bfb
.assert $54B0
    ld a, $10
    ld bc, $1600
    ld hl, $4200
    ld de, $8200
    call func_2bfb
.assert $54BE
    ld a, $0E
    ld bc, $0240
    ld hl, $7480
    ld de, $9800
    call func_2bfb
.assert $54CC
    ld hl, $9B00
    ld a, $7E
    ld c, $FF
.blank:
    ld [hl+], a
    dec c
    jr nz, .blank
.assert $54D7
    ld a, $26
    ld hl, $79C3
.assert $54DC
    jp func_191a        ; on to the colour hook: attribute map 4, start routine of sub-mode 4
.assert $54DF
.endbody
.unreached $54DF, $54E1

; The sub-mode-5 scene.
.body $561F, $5653
.entry func_0f_561f
    call func_0348      ; LCD off
.assert $5622
    ld a, $0D           ; the tile set's routine sets the bank
    ld bc, $0200
.assert $5627
    call func_0f_7909   ; A = 0x24, HL = the shared tiles of the colour variant
.assert $562A
    ld de, $8000
    call func_2bfb
.assert $5630
    ld a, $0E
    ld bc, $1600
    ld hl, $5A00
    ld de, $8200
    call func_2bfb
.assert $563E
    ld a, $0E
    ld bc, $0400
    ld hl, $7900
    ld de, $9800
    call func_2bfb
.assert $564C
    ld a, $26
    ld hl, $7B2B
.assert $5651
    jp func_191a        ; on to the colour hook: attribute map 2, start routine of sub-mode 5
.assert $5654
.endbody
.unreached $5654, $5655

; The sub-mode-7 scene: bank 0x29 first loads tiles into VRAM bank 1, then goes on to its
; palettes in bank 0x26.
.body $56EB, $571F
.entry func_0f_56eb
    call func_0348      ; LCD off
.assert $56EE
    ld a, $0D           ; the tile set's routine sets the bank
    ld bc, $0200
.assert $56F3
    call func_0f_7909   ; A = 0x24, HL = the shared tiles of the colour variant
.assert $56F6
    ld de, $8000
    call func_2bfb
.assert $56FC
    ld a, $11
    ld bc, $1600
    ld hl, $5A00
    ld de, $8200
    call func_2bfb
.assert $570A
    ld a, $0E
    ld bc, $0400
    ld hl, $7D80
    ld de, $9800
    call func_2bfb
.assert $5718
    ld a, $29
    ld hl, $6829
.assert $571D
    jp func_191a        ; on to the colour hook: attribute map 8, start routine of sub-mode 7
.assert $5720
.endbody
.unreached $5720, $5722

; The sub-mode-6 scene.
.body $579A, $57D1
.entry func_0f_579a
    call func_0348      ; LCD off
.assert $579D
    ld a, $0D           ; the tile set's routine sets the bank
    ld bc, $0200
.assert $57A2
    call func_0f_7909   ; A = 0x24, HL = the shared tiles of the colour variant
.assert $57A5
    ld de, $8000
    call func_2bfb
.assert $57AB
    ld a, $11
    ld bc, $1600
    ld hl, $4200
    ld de, $8200
    call func_2bfb
.assert $57B9
    ld a, $0E
    ld bc, $0400
    ld hl, $7B40
    ld de, $9800
    call func_2bfb
.assert $57C7
    ld a, $26
    ld hl, $7A1D
.assert $57CC
    jp func_191a        ; on to the colour hook: attribute map 5, start routine of sub-mode 6
    db $00, $00, $00    ; after the far jump, in front of the start routine
.assert $57D2
.endbody

; The sub-mode-8 scene.
.body $5880, $58B4
.entry func_0f_5880
    call func_0348      ; LCD off
.assert $5883
    ld a, $0D           ; the tile set's routine sets the bank
    ld bc, $0200
.assert $5888
    call func_0f_7909   ; A = 0x24, HL = the shared tiles of the colour variant
.assert $588B
    ld de, $8000
    call func_2bfb
.assert $5891
    ld a, $0E
    ld bc, $1600
    ld hl, $4200
    ld de, $8200
    call func_2bfb
.assert $589F
    ld a, $10
    ld bc, $0400
    ld hl, $7000
    ld de, $9800
    call func_2bfb
.assert $58AD
    ld a, $26
    ld hl, $7AD1
.assert $58B2
    jp func_191a        ; on to the colour hook: attribute map 7, start routine of sub-mode 8
.assert $58B5
.endbody
.unreached $58B5, $58B7
