; Bank 0x26 is the palette bank: sets of 8 palettes x 4 colours (15-bit, low byte first) that the
; colour request handler and the hooks read with this bank mapped, among the hooks' code.

.include "../include/hardware.inc"
.include "../include/hram.inc"
.include "../include/sram.inc"
.include "../include/wram.inc"
.bank $26

; The levels' BG sets (0x40 apart from 0x4000) and OBJ sets (from 0x5000), the zone sets of the
; player-position hook, and the screens' sets up to the hook at 0x6B00.
.data $4000, $6AFF
; The pictures of banks 0x0C and 0x27, the bank-36 screens, the two screens that write their
; palettes themselves and the four pictures of 0x765A.
.data $7042, $7659
; The start-up's BG and OBJ sets.
.data $7870, $78EF
; The set of the game-over picture (BG at 0x7C39, OBJ at 0x7C51 sharing 40 bytes).
.data $7C39, $7C90
; The bank-0C map screen's BG set.
.data $7D17, $7D56
