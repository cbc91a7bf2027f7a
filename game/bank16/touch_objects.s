; Objects woken by the player. Two wait with a contact type until the engine reports a touch and
; then animate for good (the second is gone for good while sA2A0 is set); the proximity riser
; waits until the player is within 0x30 pixels, changes into its rising form and rises until
; the player touches it.

.include "../include/hardware.inc"
.include "../include/hram.inc"
.include "../include/sram.inc"
.include "../include/wram.inc"
.bank $16

.body $47BD, $4806
.also $480F, $4847
; A touch object: waits with contact type 0x86 until touched, then animates for good.
.entry func_16_47bd
    ldh a, [hFFDF]
    dec a
    jr z, func_16_47d3
    ld a, $86               ; rewritten on every waiting run
    ldh [hFFE2], a
    ldh a, [hFFE7]
    bit 4, a
    ret z
    ld a, $01
    ldh [hFFDF], a
    xor a
    ldh [hFFE2], a
    ret
.assert $47D3

; The touch objects' animating state: the four-step frame cycle.
.entry func_16_47d3
    call func_16_7545
    ret
.assert $47D7

; The second touch object: another contact type, gone for good at set-up while sA2A0 is set.
.entry func_16_47d7
    ldh a, [hFFDF]
    dec a
    jr z, func_16_47d3
    dec a
    jr z, .waiting
    ld a, [sA2A0]
    and a
    jr nz, .gone
    ld a, $87
    ldh [hFFE2], a
    ld a, $02
    ldh [hFFDF], a
    ret
.waiting:
.assert $47EE
    ldh a, [hFFE7]
    bit 4, a
    ret z
    ld a, $01
    ldh [hFFDF], a
    xor a
    ldh [hFFE2], a
    ret
.gone:
    ld a, $02
    ld [sAF26], a
.assert $4800
    call func_16_72d7
    ret
.assert $4804

; The proximity riser; its state table is indexed by the state itself.
.entry func_16_4804
    ldh a, [hFFDF]
.assert $4806
    rst $28

.org $480F
; The proximity riser's set-up: state 1.
.entry func_16_480f
    ld a, $01
    ldh [hFFDF], a
    ret
.assert $4814

; Waiting for the player.
.entry func_16_4814
    call func_16_74b4
    cp $30
    ret nc
    ld a, $02
    ldh [hFFDF], a
    ld a, $88
    ldh [hFFE2], a
    ret
.assert $4823

; Changing, a frame on every fourth engine frame, up to frame 0x88.
.entry func_16_4823
    ldh a, [hFFF0]
    and $03
    ret nz
    ldh a, [hFFDB]
    inc a
    ldh [hFFDB], a
    cp $88
    ret nz
    ld a, $03
    ldh [hFFDF], a
    ret
.assert $4835

; Rising until touched.
.entry func_16_4835
    ldh a, [hFFE7]
    bit 4, a
    jr nz, .touched
    call func_16_7511
    ld b, $01
    call $3D2D
    ret
.touched:
.assert $4844
    call func_16_72d7
    ret
.assert $4848
.endbody

; The proximity riser's state table: 16:480F, 16:4814, 16:4823, 16:4835.
.data $4807, $480E
