; The VBlank interrupt handler: scroll registers, the frame timer, the VRAM work of the frame,
; the OAM DMA, the sound driver in the states whose main code does not run it, colour requests,
; the interrupted code's ROM bank again and the VBlank-done flag 0xFF82.
; Some game states divert it into VBlank work of their own in other banks.
.bank 0
.body $0154, $01e1
.entry func_0154
    di
    push af
    push bc
    push de
    push hl
.assert $0159
    ld a, [$a2b0]
    ldh [$ff42], a      ; SCY
    ld a, [$a2b1]
    ldh [$ff43], a      ; SCX
.assert $0163
    ld a, $20
    ld [$2100], a       ; bank 0x20, the shadow 0xA24E unchanged
.assert $0168
    ; The frame timer 0xA266/0xA267 counts down to 0 and stays there.
    ld a, [$a266]
    sub $01
    ld [$a266], a
    ld a, [$a267]
    sbc $00
    ld [$a267], a
    jr nc, .timer_done
    xor a
    ld [$a266], a
    ld [$a267], a
.timer_done:
.assert $0181
    ld a, [$a2c9]
.assert $0184
    and a
.assert $0185
    jp nz, $2a4d        ; bank-0C VBlank routine
.assert $0188
    ldh a, [$ff9b]
    cp $0c
    jp z, $2c18         ; state 0x0C: bank-0F VBlank routine
    ld a, [$a248]
    and a
    jp nz, $26d7        ; a queued VRAM block copy
    ldh a, [$ff9b]
    cp $13
    jp z, $2ca3         ; state 0x13: bank-1A VBlank routine
    ld a, [$a28e]
    and a
.assert $01a1
    jp nz, $26c3        ; an event script runs
.assert $01a4
    ld a, [$aa01]
    and a
    jr z, .animate
    ld a, [$a258]
    ld [$2100], a       ; the level's bank, the shadow unchanged
.assert $01b0
    call $0afb          ; queued background-map updates
    jr .oam
.animate:
    call $3873          ; background tile animation
    call $076b          ; status line
.oam:
.assert $01bb
.entry func_01bb
    call $ffa0          ; OAM DMA from the sprite buffer
    ldh a, [$ff9b]
    cp $04
.assert $01c2
    call z, $2089       ; sound driver's frame in state 4
.assert $01c5
.entry func_01c5
    ldh a, [$ff9b]
    cp $18
.assert $01c9
    call z, $2089       ; and in state 0x18
.assert $01cc
    ld a, [$fff8]       ; colour request
    and a
.assert $01d0
    call nz, $191e
.assert $01d3           ; the colour-request handler returns here
    ld a, [$a24e]
    ld [$2100], a       ; the interrupted code's bank again
    ld a, $01
    ldh [$ff82], a      ; VBlank done
    pop hl
    pop de
    pop bc
    pop af
.assert $01e1
.entry func_01e1
    reti
.endbody

; Not code: the bytes between the handler's RETI and the reset routine.
.data $01e2, $01e4

; Diversion E (an event script runs) and diversion C (the queued VRAM block copy), with the
; short tail they share: no OAM DMA, no colour request.
.body $26c3, $2727
.entry func_26c3
    ld a, [$aa01]
    and a
    jr z, func_2712
    ld a, [$a258]
    ld [$a24e], a
    ld [$2100], a
.assert $26d2
    call $0afb
    jr func_2712
.assert $26d7
.entry func_26d7
    ld a, [$a265]
    ld [$2100], a       ; the source's bank, the shadow unchanged
    ldh a, [$ffb5]
    ld c, a
    ldh a, [$ffb6]
    ld b, a             ; BC = bytes left
    ldh a, [$ffb1]
    ld l, a
    ldh a, [$ffb2]
    ld h, a             ; HL = source
    ldh a, [$ffb3]
    ld e, a
    ldh a, [$ffb4]
    ld d, a             ; DE = destination
.copy:
    ld a, [hl+]
    ld [de], a
    inc de
    dec bc
    ld a, c
    and $3f             ; down to the next multiple of 64 of the count
    jr nz, .copy
    ld a, c
    ldh [$ffb5], a
    ld a, b
    ldh [$ffb6], a
    ld a, l
    ldh [$ffb1], a
    ld a, h
    ldh [$ffb2], a
    ld a, e
    ldh [$ffb3], a
    ld a, d
    ldh [$ffb4], a
    ld a, b
    or c
    jr nz, func_2712
    xor a
    ld [$a248], a       ; the copy is complete
.assert $2712
.entry func_2712
    ldh a, [$ff9b]
    cp $13
.assert $2716
    call nz, $2089
    ld a, $01
    ldh [$ff82], a
    ld a, [$a24e]
    ld [$2100], a
    pop hl
    pop de
    pop bc
    pop af
.assert $2727
    reti
.endbody

; Diversion A: bank 0x0C's VBlank routine.
.body $2a4d, $2a57
.entry func_2a4d
    ld a, $0c
    ld [$a24e], a
    ld [$2100], a
    jp $49cd
.assert $2a58
.endbody

; Diversion B (state 0x0C): bank 0x0F, on through 0x3E73 to 0F:6AFF.
.body $2c18, $2c22
.entry func_2c18
    ld a, $0f
    ld [$a24e], a
    ld [$2100], a
    jp $3e73
.assert $2c23
.endbody

; Diversion D (state 0x13): bank 0x1A's VBlank routine.
.body $2ca3, $2cad
.entry func_2ca3
    ld a, $1a
    ld [$a24e], a
    ld [$2100], a
    jp $4528
.assert $2cae
.endbody
