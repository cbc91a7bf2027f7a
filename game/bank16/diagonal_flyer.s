; The diagonal flyer: 2 pixels sideways and 1 pixel up or down on every run, in directions fixed
; by its attribute bits when it starts (X flip: to the +X side; Y flip: downward, and then the
; flip itself is dropped so that it is not drawn upside down). It never looks at the blocks.

.include "../include/hardware.inc"
.include "../include/hram.inc"
.include "../include/sram.inc"
.include "../include/wram.inc"
.bank $16

.body $45ED, $462D
; The diagonal flyer: two pixels sideways and one up or down a run, its ways fixed at set-up.
.entry func_16_45ed
    call func_16_7521
    ldh a, [hFFDF]
    dec a
    jr z, .left
    dec a
    jr z, .right
.assert $45F8
    ld a, $40
    ldh [hFFE2], a
    ld b, $0C
    call $3D2D
    ldh a, [hFFDD]
    bit 6, a
    jr z, .direction
    and $BF
    ldh [hFFDD], a
    ld a, $01
    ldh [hFFE8], a
.direction:
    call $3CB1              ; the state from the X flip
    ret
.left:
.assert $4613
    ld b, $02
    call $3D22
    jr .vertical
.right:
.assert $461A
    ld b, $02
    call $3D32
.vertical:
    ld b, $01
    ldh a, [hFFE8]
    and a
    jr nz, .down
    call $3D2D
    ret
.down:
    call $3D3D
    ret
.assert $462E
.endbody
