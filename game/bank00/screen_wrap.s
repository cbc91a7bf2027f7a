; Script command 0x40: the player and the camera into another screen at the same place inside
; it, so the view does not move. Only the strips just beyond one edge of the view (the edge the
; camera code last crossed, sA20E) are drawn again from the new screen, one strip a frame
; through the background-map queue.

.include "../include/hardware.inc"
.include "../include/hram.inc"
.include "../include/sram.inc"
.include "../include/wram.inc"
.bank 0

.body $2323, $25AE
; Event command 0x4: player and camera into another screen, the strips beyond the view refilled.
.entry func_2323
    inc hl
    ld a, [hl]          ; screen row and column
    srl a
    srl a
    srl a
    srl a
    ld [hFFC9], a       ; three-byte stores (here and below) land the strips at 0x2359
    ld [hFFC1], a
    ld a, [hl]
    and $0F
    ld [hFFCB], a
    ldh [hFFC3], a
    inc hl
    push hl
    call func_2728
    ld a, [sA20E]
    cp $01
    jp z, .right
    cp $02
    jp z, .left
    cp $04
    jp z, .top
    cp $08
    jp z, .bottom
    pop hl
    ret
.assert $2359
; Right: three columns beyond the right edge.
.right:
    ld a, [sA258]
    ld [sA24E], a
    ld [MBC_BANK], a
    ld a, $00
    ldh [hFFAF], a
    ld a, $AA
    ldh [hFFB0], a
    ld a, $FF
    ld [sA24C], a
    ldh a, [hFFCA]
    add $50
    ldh [hFFCE], a
    ldh a, [hFFCB]
    adc $00
    and $0F
    ldh [hFFCF], a
    ldh a, [hFFC8]
    sub $74
    ldh [hFFCC], a
    ldh a, [hFFC9]
    sbc $00
    and $0F
    ldh [hFFCD], a
    call func_0a35
    call func_2728      ; the VBlank handler draws this strip first
    ld a, [sA258]
    ld [sA24E], a
    ld [MBC_BANK], a
    ld a, $00
    ldh [hFFAF], a
    ld a, $AA
    ldh [hFFB0], a
    ld a, $FF
    ld [sA24C], a
    ldh a, [hFFCA]
    add $60
    ldh [hFFCE], a
    ldh a, [hFFCB]
    adc $00
    and $0F
    ldh [hFFCF], a
    call func_0a35
    call func_2728      ; the VBlank handler draws this strip first
    ld a, [sA258]
    ld [sA24E], a
    ld [MBC_BANK], a
    ld a, $00
    ldh [hFFAF], a
    ld a, $AA
    ldh [hFFB0], a
    ld a, $FF
    ld [sA24C], a
    ldh a, [hFFCA]
    add $70
    ldh [hFFCE], a
    ldh a, [hFFCB]
    adc $00
    and $0F
    ldh [hFFCF], a
    call func_0a35
    pop hl
    ret
.assert $23E4
; Top: three rows above the view.
.top:
    ld a, [sA258]
    ld [sA24E], a
    ld [MBC_BANK], a
    ld a, $00
    ldh [hFFAF], a
    ld a, $AA
    ldh [hFFB0], a
    ld a, $FF
    ld [sA24C], a
.assert $23FA
    ldh a, [hFFCA]
    sub $80
    ldh [hFFCE], a
    ldh a, [hFFCB]
    sbc $00
    and $0F
    ldh [hFFCF], a
    ldh a, [hFFC8]
    sub $78
    ldh [hFFCC], a
    ldh a, [hFFC9]
    sbc $00
    and $0F
    ldh [hFFCD], a
    call func_0969
    call func_2728      ; the VBlank handler draws this strip first
    ld a, [sA258]
    ld [sA24E], a
    ld [MBC_BANK], a
    ld a, $00
    ldh [hFFAF], a
    ld a, $AA
    ldh [hFFB0], a
    ld a, $FF
    ld [sA24C], a
    ldh a, [hFFC8]
    sub $68
    ldh [hFFCC], a
    ldh a, [hFFC9]
    sbc $00
    and $0F
    ldh [hFFCD], a
    call func_0969
    call func_2728      ; the VBlank handler draws this strip first
    ld a, [sA258]
    ld [sA24E], a
    ld [MBC_BANK], a
    ld a, $00
    ldh [hFFAF], a
    ld a, $AA
    ldh [hFFB0], a
    ld a, $FF
    ld [sA24C], a
    ldh a, [hFFC8]
    sub $58
    ldh [hFFCC], a
    ldh a, [hFFC9]
    sbc $00
    and $0F
    ldh [hFFCD], a
    call func_0969
    pop hl
    ret
; Left: three columns beyond the left edge.
.left:
    ld a, [sA258]
    ld [sA24E], a
    ld [MBC_BANK], a
    ld a, $00
    ldh [hFFAF], a
    ld a, $AA
    ldh [hFFB0], a
    ld a, $FF
    ld [sA24C], a
    ldh a, [hFFCA]
    sub $60
    ldh [hFFCE], a
    ldh a, [hFFCB]
    sbc $00
    and $0F
    ldh [hFFCF], a
    ldh a, [hFFC8]
    sub $74
    ldh [hFFCC], a
    ldh a, [hFFC9]
    sbc $00
    and $0F
    ldh [hFFCD], a
    call func_0a35
    call func_2728      ; the VBlank handler draws this strip first
    ld a, [sA258]
    ld [sA24E], a
    ld [MBC_BANK], a
    ld a, $00
    ldh [hFFAF], a
    ld a, $AA
    ldh [hFFB0], a
    ld a, $FF
    ld [sA24C], a
    ldh a, [hFFCA]
    sub $70
    ldh [hFFCE], a
    ldh a, [hFFCB]
    sbc $00
    and $0F
    ldh [hFFCF], a
    call func_0a35
    call func_2728      ; the VBlank handler draws this strip first
    ld a, [sA258]
    ld [sA24E], a
    ld [MBC_BANK], a
    ld a, $00
    ldh [hFFAF], a
    ld a, $AA
    ldh [hFFB0], a
    ld a, $FF
    ld [sA24C], a
    ldh a, [hFFCA]
    sub $80
    ldh [hFFCE], a
    ldh a, [hFFCB]
    sbc $00
    and $0F
    ldh [hFFCF], a
    call func_0a35
    pop hl
    ret
; Bottom: four rows below the view.
.bottom:
    ld a, [sA258]
    ld [sA24E], a
    ld [MBC_BANK], a
    ld a, $00
    ldh [hFFAF], a
    ld a, $AA
    ldh [hFFB0], a
    ld a, $FF
    ld [sA24C], a
    ldh a, [hFFCA]
    sub $80
    ldh [hFFCE], a
    ldh a, [hFFCB]
    sbc $00
    and $0F
    ldh [hFFCF], a
    ldh a, [hFFC8]
    add $78
    ldh [hFFCC], a
    ldh a, [hFFC9]
    adc $00
    and $0F
    ldh [hFFCD], a
    call func_0969
    call func_2728      ; the VBlank handler draws this strip first
    ld a, [sA258]
    ld [sA24E], a
    ld [MBC_BANK], a
    ld a, $00
    ldh [hFFAF], a
    ld a, $AA
    ldh [hFFB0], a
    ld a, $FF
    ld [sA24C], a
    ldh a, [hFFC8]
    add $68
    ldh [hFFCC], a
    ldh a, [hFFC9]
    adc $00
    and $0F
    ldh [hFFCD], a
    call func_0969
    call func_2728      ; the VBlank handler draws this strip first
    ld a, [sA258]
    ld [sA24E], a
    ld [MBC_BANK], a
    ld a, $00
    ldh [hFFAF], a
    ld a, $AA
    ldh [hFFB0], a
    ld a, $FF
    ld [sA24C], a
    ldh a, [hFFC8]
    add $58
    ldh [hFFCC], a
    ldh a, [hFFC9]
    adc $00
    and $0F
    ldh [hFFCD], a
    call func_0969
    call func_2728      ; the VBlank handler draws this strip first
    ld a, [sA258]
    ld [sA24E], a
    ld [MBC_BANK], a
    ld a, $00
    ldh [hFFAF], a
    ld a, $AA
    ldh [hFFB0], a
    ld a, $FF
    ld [sA24C], a
    ldh a, [hFFC8]
    add $48
    ldh [hFFCC], a
    ldh a, [hFFC9]
    adc $00
    and $0F
    ldh [hFFCD], a
    call func_0969
.assert $25AD
    pop hl
    ret
.assert $25AF
.endbody
