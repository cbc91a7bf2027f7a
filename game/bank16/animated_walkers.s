; Two kinds that animate and then borrow their walking states: kind 0x5D the ledge-turning
; walker's, kind 0x58 the pausing pacer's (its table starts with its own set-up, indexed by the
; state itself).
;
; The short-lived object waits 0x20 state runs and then goes, counted as defeated.

.include "../include/hardware.inc"
.include "../include/hram.inc"
.include "../include/sram.inc"
.include "../include/wram.inc"
.bank $16

.body $5BAF, $5BC0
.also $5BC5, $5BCA
.also $5BD1, $5BE0
; Kind 0x5D: a four-step frame cycle, then the ledge-turning walker's states.
.entry func_16_5baf
    call func_16_757e
    ldh a, [hFFDF]
    and a
    jr nz, .states
    ld a, $4D
    ldh [hFFE2], a
    call func_16_73c6
    ret
.states:
    dec a
.assert $5BC0
    rst $28

.org $5BC5
; Kind 0x58: a four-step frame cycle, then its own set-up or the pausing pacer's states.
.entry func_16_5bc5
    call func_16_7585
    ldh a, [hFFDF]
.assert $5BCA
    rst $28

.org $5BD1
; Kind 0x58's set-up: tile-bank bit, contact type 0x4E, facing the player.
.entry func_16_5bd1
    ld a, $10
    ldh [hFFDE], a
    ld a, $4E
    ldh [hFFE2], a
    call func_16_73c6
    ld a, $01
    ldh [hFFEC], a
    ret
.assert $5BE1
.endbody

; The state tables: 16:42FB, 16:431A; 16:5BD1, 16:5D05, 16:5D41.
.data $5BC1, $5BC4
.data $5BCB, $5BD0

.body $5BE1, $5BE3
.also $5BE8, $5BF4
; Kind 0x59, the short-lived object: dispatch on the state itself.
.entry func_16_5be1
    ldh a, [hFFDF]
.assert $5BE3
    rst $28

.org $5BE8
; The short-lived object's set-up: tile-bank bit, state 1, a wait of 0x20 runs.
.entry func_16_5be8
    ld a, $10
.assert $5BEA
    ldh [hFFDE], a
    ld a, $01
    ldh [hFFDF], a
    ld a, $20
    ldh [hFFEC], a
    ret
.assert $5BF5
.endbody

; The state table: 16:5BE8, 16:5BF5.
.data $5BE4, $5BE7

.body $5BF5, $5C03
; The short-lived object's wait: when it runs out, removed as defeated.
.entry func_16_5bf5
    ldh a, [hFFEC]
    dec a
    ldh [hFFEC], a
    ret nz
    ld a, $01
    ld [sAF26], a
    call func_16_72d7
    ret
.assert $5C04
.endbody
