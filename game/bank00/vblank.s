; The VBlank interrupt handler: scroll registers, the frame timer, the VRAM work of the frame,
; the OAM DMA, the sound driver in the states whose main code does not run it, colour requests,
; the interrupted code's ROM bank again and the VBlank-done flag 0xFF82.
; Some game states divert it into VBlank work of their own in other banks.

.include "../include/hardware.inc"
.include "../include/hram.inc"
.include "../include/sram.inc"
.include "../include/wram.inc"
.bank 0
.body $0154, $01E1
; The VBlank handler: scroll, countdown, OAM DMA, sound, colour requests and the state's diversions.
.entry func_0154
    di
    push af
    push bc
    push de
    push hl
.assert $0159
    ld a, [sA2B0]
    ldh [rSCY], a
    ld a, [sA2B1]
    ldh [rSCX], a
.assert $0163
    ld a, $20
    ld [MBC_BANK], a    ; bank 0x20, the shadow 0xA24E unchanged
.assert $0168
    ; The frame timer 0xA266/0xA267 counts down to 0 and stays there.
    ld a, [sA266]
    sub $01
    ld [sA266], a
    ld a, [sA267]
    sbc $00
    ld [sA267], a
    jr nc, .timer_done
    xor a
    ld [sA266], a
    ld [sA267], a
.timer_done:
.assert $0181
    ld a, [sA2C9]
.assert $0184
    and a
.assert $0185
    jp nz, func_2a4d    ; bank-0C VBlank routine
.assert $0188
    ldh a, [hFF9B]
    cp $0C
    jp z, func_2c18     ; state 0x0C: bank-0F VBlank routine
    ld a, [sA248]
    and a
    jp nz, func_26d7    ; a queued VRAM block copy
    ldh a, [hFF9B]
    cp $13
    jp z, func_2ca3     ; state 0x13: bank-1A VBlank routine
    ld a, [sA28E]
    and a
.assert $01A1
    jp nz, func_26c3    ; an event script runs
.assert $01A4
    ld a, [sAA01]
    and a
    jr z, .animate
    ld a, [sA258]
    ld [MBC_BANK], a    ; the level's bank, the shadow unchanged
.assert $01B0
    call func_0afb      ; queued background-map updates
    jr .oam
.animate:
    call func_3873          ; background tile animation
    call func_076b      ; status line
.oam:
.assert $01BB
; The VBlank tail from the OAM DMA on, which the bank-0F VBlank routine jumps to.
.entry func_01bb
    call hFFA0          ; OAM DMA from the sprite buffer
    ldh a, [hFF9B]
    cp $04
.assert $01C2
    call z, func_2089       ; sound driver's frame in state 4
.assert $01C5
; The VBlank tail without the OAM DMA: state-0x18 sound, colour request, bank, flag, RETI.
.entry func_01c5
    ldh a, [hFF9B]
    cp $18
.assert $01C9
    call z, func_2089       ; and in state 0x18
.assert $01CC
    ld a, [hFFF8]       ; colour request; three bytes, not LDH: the call lands at 0x01D0
    and a
.assert $01D0
    call nz, func_191e
.assert $01D3           ; the colour-request handler returns here
    ld a, [sA24E]
    ld [MBC_BANK], a    ; the interrupted code's bank again
    ld a, $01
    ldh [hFF82], a      ; VBlank done
    pop hl
    pop de
    pop bc
    pop af
.assert $01E1
; The RETI that ends the VBlank handler's main path.
.entry func_01e1
    reti
.endbody

; Not code: the bytes between the handler's RETI and the reset routine.
.data $01E2, $01E4

; Diversion E (an event script runs) and diversion C (the queued VRAM block copy), with the
; short tail they share: no OAM DMA, no colour request.
.body $26C3, $2727
.entry func_26c3
    ld a, [sAA01]
    and a
    jr z, func_2712
    ld a, [sA258]
    ld [sA24E], a
    ld [MBC_BANK], a
.assert $26D2
    call func_0afb
    jr func_2712
.assert $26D7
; VBlank diversion C: up to 64 bytes of the queued VRAM copy from bank sA265.
.entry func_26d7
    ld a, [sA265]
    ld [MBC_BANK], a    ; the source's bank, the shadow unchanged
    ldh a, [hFFB5]
    ld c, a
    ldh a, [hFFB6]
    ld b, a             ; BC = bytes left
    ldh a, [hFFB1]
    ld l, a
    ldh a, [hFFB2]
    ld h, a             ; HL = source
    ldh a, [hFFB3]
    ld e, a
    ldh a, [hFFB4]
    ld d, a             ; DE = destination
.copy:
    ld a, [hl+]
    ld [de], a
    inc de
    dec bc
    ld a, c
    and $3F             ; down to the next multiple of 64 of the count
    jr nz, .copy
    ld a, c
    ldh [hFFB5], a
    ld a, b
    ldh [hFFB6], a
    ld a, l
    ldh [hFFB1], a
    ld a, h
    ldh [hFFB2], a
    ld a, e
    ldh [hFFB3], a
    ld a, d
    ldh [hFFB4], a
    ld a, b
    or c
    jr nz, func_2712
    xor a
    ld [sA248], a       ; the copy is complete
.assert $2712
; The short VBlank tail of diversions C and E: sound unless in state 0x13, flag, bank, RETI.
.entry func_2712
    ldh a, [hFF9B]
    cp $13
.assert $2716
    call nz, func_2089
    ld a, $01
    ldh [hFF82], a
    ld a, [sA24E]
    ld [MBC_BANK], a
    pop hl
    pop de
    pop bc
    pop af
.assert $2727
    reti
.endbody

; Diversion A: bank 0x0C's VBlank routine.
.body $2A4D, $2A57
.entry func_2a4d
    ld a, $0C
    ld [sA24E], a
    ld [MBC_BANK], a
    jp func_0c_49cd
.assert $2A58
.endbody

; Diversion B (state 0x0C): bank 0x0F, on through 0x3E73 to 0F:6AFF.
.body $2C18, $2C22
.entry func_2c18
    ld a, $0F
    ld [sA24E], a
    ld [MBC_BANK], a
    jp func_3e73
.assert $2C23
.endbody

; Diversion D (state 0x13): bank 0x1A's VBlank routine.
.body $2CA3, $2CAD
.entry func_2ca3
    ld a, $1A
    ld [sA24E], a
    ld [MBC_BANK], a
    jp func_1a_4528
.assert $2CAE
.endbody
