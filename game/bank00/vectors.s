; Restart and interrupt vectors, the cartridge entry and the two lone RETIs.
; Only the vectors listed here hold code; the bytes between them are graphics and header data
; of the cartridge that the game never executes.

.include "../include/hardware.inc"
.include "../include/hram.inc"
.include "../include/sram.inc"
.include "../include/wram.inc"
.bank 0

; RST 0x00 and RST 0x08 restart the game; five NOPs lie between them.
.body $0000, $000A
.entry rst_00
    jp func_01e5
.assert $0003
    nop
    nop
    nop
    nop
    nop
.assert $0008
; RST 0x08: the game's reset.
.entry rst_08
    jp func_01e5
.assert $000B
.endbody

.data $000B, $0027

; The jump-table dispatcher: A = index, the table of little-endian words follows the RST.
; The RST's return address is consumed, so the selected routine returns to the caller of the
; routine that executed RST 0x28. 92 cycles from 0x0028 to the jump.
.body $0028, $0033
.entry rst_28
    add a, a            ; the index doubled in 8 bits: 0x80 selects entry 0 again
.assert $0029
    pop hl              ; the table base
.assert $002A
    ld e, a
.assert $002B
    ld d, $00
.assert $002D
    add hl, de
.assert $002E
    ld e, [hl]
.assert $002F
    inc hl
.assert $0030
    ld d, [hl]
.assert $0031
    push de
.assert $0032
    pop hl
.assert $0033
; The jump-table dispatcher's last step: JP (HL).
.entry func_0033
    jp hl
.assert $0034
.endbody

.data $0034, $003F

.body $0040, $0042
.also $0048, $004A
; The VBlank interrupt: on to the handler 0x0154.
.entry int_vblank
    jp func_0154
.org $0048
; The LCD STAT interrupt: on to the handler 0x372A.
.entry int_lcd_stat
    jp func_372a
.endbody

.data $0043, $0047

.data $004B, $004F

; Timer and serial interrupts only re-enable interrupts and return.
.body $0050, $0052
.also $0347, $0347
.entry int_timer
    jp func_0347
.org $0347
; The timer interrupt's handler: RETI.
.entry func_0347
    reti
.endbody

.data $0053, $0057

.body $0058, $005A
.also $0153, $0153
; The serial interrupt: on to its RETI at 0x0153.
.entry int_serial
    jp func_0153
.org $0153
; The serial interrupt's handler: RETI.
.entry func_0153
    reti
.endbody

.data $005B, $00FF

; The cartridge entry: on to the reset routine by way of 0x0150.
.body $0100, $0103
.also $0150, $0152
.entry gb_main
    nop
.assert $0101
    jp func_0150
.org $0150
; Past the cartridge header: on to the reset routine.
.entry func_0150
    jp func_01e5
.assert $0153
.endbody

; The cartridge header.
.data $0104, $014F
