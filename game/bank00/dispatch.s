; The game-state dispatch, the state table, the two tiny state helpers and the frame wait.
.bank 0

; Runs the handler of game state 0xFF9B through the table that follows the RST; the handler's
; RET returns to the caller of this routine (the main loop).
.body $02ad, $02af
.entry func_02ad
    ldh a, [$ff9b]
.assert $02af
    rst $28
.assert $02b0
.endbody

; The state table: 36 little-endian words, read from the cartridge at run time.
.data $02b0, $02f7

; Next state (no bound) and the idle state.
.body $02f8, $02fe
.entry func_02f8
    ldh a, [$ff9b]
.assert $02fa
    inc a
    ldh [$ff9b], a
    ret
.entry func_02fe
    ret
.endbody

; The frame wait: halt once, then poll until the VBlank handler has set 0xFF82 (another
; interrupt may end the HALT first), then count the frame.
.body $02ff, $031b
.entry func_02ff
    halt
.assert $0300
.poll:
    ldh a, [$ff82]
    and a
    jr z, .poll
    ldh a, [$ff97]
    inc a
    ldh [$ff97], a      ; frame counter
    ld a, [$a298]
    inc a
    ld [$a298], a       ; second frame counter
    xor a
    ldh [$ff82], a
    ld a, $c0
    ldh [$ff8c], a
    xor a
    ldh [$ff8d], a      ; sprite-buffer write index
    ret
.assert $031c
.endbody
