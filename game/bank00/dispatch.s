; The game-state dispatch, the state table, the two tiny state helpers and the frame wait.

.include "../include/hardware.inc"
.include "../include/hram.inc"
.include "../include/sram.inc"
.include "../include/wram.inc"
.bank 0

; Runs the handler of game state 0xFF9B through the table that follows the RST; the handler's
; RET returns to the caller of this routine (the main loop).
.body $02AD, $02AF
.entry func_02ad
    ldh a, [hFF9B]
.assert $02AF
    rst $28
.assert $02B0
.endbody

; The state table: 36 little-endian words, read from the cartridge at run time.
.data $02B0, $02F7

; Next state (no bound) and the idle state.
.body $02F8, $02FE
.entry func_02f8
    ldh a, [hFF9B]
.assert $02FA
    inc a
    ldh [hFF9B], a
    ret
; Idle game state: a single RET.
.entry func_02fe
    ret
.endbody

; The frame wait: halt once, then poll until the VBlank handler has set 0xFF82 (another
; interrupt may end the HALT first), then count the frame.
.body $02FF, $031B
.entry func_02ff
    halt
.assert $0300
.poll:
    ldh a, [hFF82]
    and a
    jr z, .poll
    ldh a, [hFF97]
    inc a
    ldh [hFF97], a      ; frame counter
    ld a, [sA298]
    inc a
    ld [sA298], a       ; second frame counter
    xor a
    ldh [hFF82], a
    ld a, $C0
    ldh [hFF8C], a
    xor a
    ldh [hFF8D], a      ; sprite-buffer write index
    ret
.assert $031C
.endbody
