; The part kinds 0x15 and 0x18 of the last boss's fight: they patrol along their row until a
; body lands with a stomp (sAFCE), then flash and fall, and are placed again at an edge of the
; arena (state 3). The first of them that sees the stomp takes the signal. No hit processing.

.include "../include/hardware.inc"
.include "../include/hram.inc"
.include "../include/sram.inc"
.include "../include/wram.inc"
.bank $02

; The handler: its table is indexed by the state itself.
.body $6AA5, $6AA7
.entry func_02_6aa5
    ldh a, [hFFDF]
.assert $6AA7
    rst $28
.assert $6AA8
.endbody
.data $6AA8, $6AAF

; State 0: straight on to the patrol.
.body $6AB0, $6AB4
.entry func_02_6ab0
    ld a, $01
    ldh [hFFDF], a
    ret
.assert $6AB5
.endbody

; State 1: the patrol; a stomp sends the part into its flashing fall, harmful on the way down.
.body $6AB5, $6AC9
.entry func_02_6ab5
    call func_02_6aca
    ld a, [sAFCE]
    and a
    ret z
    xor a
    ld [sAFCE], a
    ld a, $02
    ldh [hFFDF], a
    ld a, $40
    ldh [hFFE2], a
    ret
.assert $6ACA
.endbody

; A patrol step every 4th pass: 3 pixels the way it goes, turning at X 0xB0 or more (which on
; the left means past 0). The mirror bits stay as they are.
.body $6ACA, $6AE9
.entry func_02_6aca
    ldh a, [hFFF0]
    and $03
    ret nz
    ld b, $03
    ldh a, [hFFE9]
    and a
    jr nz, .right
    call func_02_7264
    jr .edge
.right:
    call func_02_726a
.edge:
    ldh a, [hFFDA]
    cp $B0
    ret c
    ldh a, [hFFE9]
    xor $01
    ldh [hFFE9], a
    ret
.assert $6AEA
.endbody

; State 2: the fall on the ramp up to its end index 0x24, flashing; then the edge respawn.
.body $6AEA, $6B00
.entry func_02_6aea
    call func_02_740e
    call func_02_7177
    call func_02_7276
    ldh a, [hFFE0]
    cp c
    ret nz
    xor a
    ldh [hFFDE], a
    ldh [hFFE0], a
    ld a, $03
    ldh [hFFDF], a
    ret
.assert $6B01
.endbody
