; Game state 0x0B: the current level's 20-byte header into 0xA800, then state 2 starts the level
; from it. With bit 3 of sA27D the first 8 bytes come from the bank-0 table of alternative starts,
; and sA2A0 tells the level code which start was used.

.include "../include/hardware.inc"
.include "../include/hram.inc"
.include "../include/sram.inc"
.include "../include/wram.inc"
.bank $01

.body $5579, $55CA
; Game state 0x0B: the level's 20-byte header to 0xA800 (its start from 0x377B with sA27D bit 3).
.entry func_01_5579
    xor a
    ld [sA2A0], a
    ld a, [sA27D]
    bit 3, a
    jr z, .header
    ld a, $FF
    ld [sA2A0], a
.header:
    ld a, [sA269]           ; the level's header pointer
    ld e, a
    ld d, $00
    sla e
    rl d
    ld hl, $55CB
    add hl, de
    ld a, [hl+]
    ld h, [hl]
    ld l, a
    ld de, sA800
    ld b, $14
.copy_header:
    ld a, [hl+]
    ld [de], a
    inc de
    dec b
    jr nz, .copy_header
    ld a, [sA2A0]
    and a
    jr z, .done
    ld a, [sA269]           ; 8 bytes per level; the index wraps after level 31
    sla a
    sla a
    sla a
    ld e, a
    ld d, $00
    ld hl, $377B
    add hl, de
    ld de, sA800
    ld b, $08
.copy_start:
    ld a, [hl+]
    ld [de], a
    inc de
    dec b
    jr nz, .copy_start
.done:
    ld a, $02
    ldh [hFF9B], a
    ret
.assert $55CB
.endbody

; The header pointers, one per level (32 levels fit the 8-bit index of the start table).
.data $55CB, $560A
