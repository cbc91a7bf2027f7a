; The level's tile-to-attribute table: 256 bytes per level from 0x4000 of this bank, copied to
; 0xD000 of WRAM bank 2, where the BG-map queue looks up the attribute of every tile it draws.
; The level set-up's entry also clears the object table. Both run with the LCD off.

.include "../include/hardware.inc"
.include "../include/hram.inc"
.include "../include/sram.inc"
.include "../include/wram.inc"
.bank $21

.body $7300, $732B
; Clears the object table, then the level's tile-to-attribute table into 0xD000 (WRAM bank 2).
.entry func_21_7300
    ld hl, sAD00
    ld bc, $0200
.clear:
    ld a, $00
    ld [hl+], a
    dec bc
    ld a, b
    or c
    jr nz, .clear
    ld a, $02
    ld [rSVBK], a
    ld a, [sA269]
    ld h, a
    ld l, $00
    ld de, $4000
    add hl, de
    ld de, wD000
    ld bc, $0100
.assert $7323
    call func_0336
.assert $7326
    ld a, $00
    ld [rSVBK], a
    ret
.assert $732C
.endbody

.body $732C, $7349
; The level's tile-to-attribute table into 0xD000 (WRAM bank 2).
.entry func_21_732c
    ld a, [sA269]
    ld h, a
    ld l, $00
    ld de, $4000
    add hl, de
    ld de, wD000
    ld bc, $0100
    ld a, $02
    ld [rSVBK], a
.assert $7341
    call func_0336
.assert $7344
    ld a, $00
    ld [rSVBK], a
    ret
.assert $734A
.endbody

; One table of 256 attribute bytes per level.
.data $4000, $6FFF
