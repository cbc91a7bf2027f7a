; The ceiling crusher: hangs until the player is within 0x30 pixels sideways, drops on the
; speeding-up curve (a pixel more than the curve every run) until it lands with a thud, then
; climbs back a pixel a run until its top meets the ceiling, and waits again. Its drop step also
; serves state 1 of alternate kind 0x66, which animates otherwise.

.include "../include/hardware.inc"
.include "../include/hram.inc"
.include "../include/sram.inc"
.include "../include/wram.inc"
.bank $16

.body $53DA, $53F3
.also $53F8, $5430
.also $6C5F, $6C64
; The ceiling crusher: hangs, drops when the player is near, climbs back to the ceiling.
.entry func_16_53da
    ldh a, [hFFDF]
    and a
    jr nz, .states
    ld a, $10
    ldh [hFFDE], a
    ld a, $48
    ldh [hFFE2], a
    call func_16_74b4
    cp $30
    ret nc
.assert $53ED
    ld a, $01
    ldh [hFFDF], a
    ret
.states:
    dec a
.assert $53F3
    rst $28

; State 1: dropping.
.org $53F8
.entry func_16_53f8
    call func_16_7518
.assert $53FB
; The crusher's drop step (alternate kind 0x66's too): down on the curve until it lands.
.entry func_16_53fb
    call func_3b40
    ld a, [sAF2F]
    bit 3, a
    jr z, .drop
    xor a
    ldh [hFFE0], a
    ld a, $02
    ldh [hFFDF], a
    ld a, $0A
.assert $540E
    ld [sA470], a
    ret
.drop:
    call func_16_7451
    inc b
    call func_3d3d
    ret
.assert $541A

; State 2: climbing back to the ceiling.
.entry func_16_541a
    call func_16_751a
    call func_3b7c
    ld a, [sAF2F]
    bit 2, a
    jr z, .up
    xor a
    ldh [hFFDF], a
    ret
.up:
    ld b, $01
    call func_3d2d
    ret
.assert $5431

; Alternate kind 0x66's state 1: animated, then the crusher's drop.
.org $6C5F
.entry func_16_6c5f
    call func_16_75b6
    jp func_16_53fb
.assert $6C65
.endbody

; The state table: 16:53F8, 16:541A.
.data $53F4, $53F7
