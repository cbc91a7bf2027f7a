; State 0 of boss part kind 0x1B: its contact class, the next state by its facing, its shape,
; and a first step up.

.include "../include/hardware.inc"
.include "../include/hram.inc"
.include "../include/sram.inc"
.include "../include/wram.inc"
.bank $02

.body $6FEC, $6FFF
; State 0 of a part: its contact class, its facing's next state, its shape and a first step up.
.entry func_02_6fec
    ld a, $40
    ldh [hFFE2], a
    call func_3cb1
.assert $6FF3
    ld a, $68
    ldh [hFFDB], a
    xor a
    ldh [hFFEA], a
    ld b, $10
    call func_02_7270
.assert $6FFF
    ret
.assert $7000
.endbody
