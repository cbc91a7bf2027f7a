; The level's object list. At every level start the engine's variables are cleared and the
; level's compact list (three bytes an object, from the table at 0x6037 by level number) is
; unpacked into six-byte records at 0xAB06, each laid out as the first six bytes of an object
; slot: X high, X low, flag, Y high, Y low, kind. Six bytes 0xFF come before the first record
; and two after the last. The levels from 0x0A on use the second set of kind and metasprite
; tables.
;
; Compact entry b0 b1 b2: X = (b0 & 0x0F) << 8 | (b1 & 0x1F) << 3; Y = (b2 & 0x60) << 3 |
; (b2 & 0x1F) << 3; flag = b2 bit 7; kind = (b0 bit 4) << 6 | (b0 >> 5) << 3 | b1 >> 5.

.include "../include/hardware.inc"
.include "../include/hram.inc"
.include "../include/sram.inc"
.include "../include/wram.inc"
.bank $03

.body $6BB6, $6C16
; The list's end: two bytes 0xFF after the last record.
level_object_list_end:
    ld a, $FF
    ld [hl+], a
    ld [hl], a
    ret
.assert $6BBB
; Bank 03's level set-up: the engine's variables, the level object list, colours and palettes.
.entry func_03_6bbb
    call func_03_6c40       ; the engine's variables (sAF06 included)
.assert $6BBE
    call func_03_6c17
.assert $6BC1
    call func_1974          ; the level's attribute table and palettes; bank 03 again
.assert $6BC4
    call func_03_6c4b
    ld a, [sA269]           ; DE = the level's compact list
    add a
    ld e, a
    ld d, $00
    ld hl, $6037
    add hl, de
    ld e, [hl]
    inc hl
    ld d, [hl]
    ld hl, sAB06
.record:
    ld a, [de]              ; b0
    cp $FF
    jr z, level_object_list_end
    and $0F                 ; X high
    ld [hl+], a
    inc de
    ld a, [de]              ; b1: X low
    and $1F
    add a
    add a
    add a
    ld [hl+], a
    inc de
    ld a, [de]              ; b2: its top bit is the flag, the next two Y high; both are
    rla                     ; shifted in through the carry, into bytes cleared beforehand
    rl [hl]
    inc hl
    rla
    rl [hl]
    rla
    rl [hl]
    inc hl
    ld a, [de]              ; Y low
    and $1F
    add a
    add a
    add a
    ld [hl+], a
    dec de                  ; the kind: b0's top four bits and b1's top three
    dec de
    ld a, [de]
    rrca
    rrca
    and $3C
    bit 2, a                ; b0's bit 4 is the kind's bit 6
    jr z, .kind_low
    add $3C                 ; bit 2 off, bit 6 on
.kind_low:
    ld c, a
    inc de
    ld a, [de]
    swap a
    rrca
    and $07
    add c
    ld [hl+], a
    inc de
    inc de
    jr .record
.endbody

; 0xAB00-0xACFF cleared, then the six bytes 0xFF before the first record.
.body $6C17, $6C30
.entry func_03_6c17
    ld hl, sAB00
    ld bc, $0200
.clear:
    ld [hl], $00
    inc hl
    dec bc
    ld a, b
    or c
    jr nz, .clear
    ld hl, sAB00
    ld b, $06
    ld a, $FF
.head:
    ld [hl+], a
    dec b
    jr nz, .head
    ret
.assert $6C31
.endbody

; The object table 0xAD00-0xAEFF cleared.
.body $6C31, $6C3F
.entry func_03_6c31
    ld hl, sAD00
    ld bc, $0200
.clear:
    ld [hl], $00
    inc hl
    dec bc
    ld a, b
    or c
    jr nz, .clear
    ret
.assert $6C40
.endbody

; The engine's variables 0xAF00-0xAFFF cleared.
.body $6C40, $6C4A
.entry func_03_6c40
    ld hl, sAF00
    ld b, $00
    xor a
.clear:
    ld [hl+], a
    dec b
    jr nz, .clear
    ret
.assert $6C4B
.endbody

; The engine's list pointer at the first record; the second table set from level 0x0A on.
.body $6C4B, $6C60
.entry func_03_6c4b
    ld a, high(sAB06)
    ld [sAF1E], a
    ld a, low(sAB06)
    ld [sAF1F], a
    ld a, [sA269]
    cp $0A
    ret c
    ld a, $01
    ld [sAF06], a
    ret
.assert $6C61
.endbody
