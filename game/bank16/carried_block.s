; The carried block: what a carriable object becomes while the player holds it with B. It rides
; on the player, breaks on anything it touches (another object, or a solid block just above the
; player's hands) and, once B is let go, drops back to the carriable kind 16 pixels in front of
; the player; with a wall there it stays where it was held and is pushed away from the wall.

.include "../include/hardware.inc"
.include "../include/hram.inc"
.include "../include/sram.inc"
.include "../include/wram.inc"
.bank $16

.body $4444, $4460
.also $4463, $44CA
; The carried block: rides on the player while B is held, breaks on contact, dropped on release.
.entry func_16_4444
    ld a, [sA221]           ; the player in a state that ends such objects: let go and remove
    and $F0
    jr z, .run
    xor a
    ld [sAF3A], a
    jp func_16_72d7
.run:
    ldh a, [hFFDF]
    and a
    jr nz, .states
    ldh [hFFE2], a          ; no contact type while carried
    inc a
    ldh [hFFDF], a
    ret
.states:
    ldh a, [hFFDF]
    dec a
.assert $4460
    rst $28

; State 1: carried.
.org $4463
.entry func_16_4463
    call func_16_74c1       ; in the player's hands
    call func_16_7697       ; every object it touches is hit
    ld a, [sAF2E]
    and a
    jr nz, .break
    call $3B68              ; a solid block above it
    ld a, [sAF2F]
    bit 2, a
    jr nz, .break
    ldh a, [hFF80]          ; B still held
    bit 1, a
    ret nz
    xor a
    ld [sAF3A], a
    call $3AB4              ; back to the carriable kind
    ld b, $10
    ld a, [sA22B]
    cp $01
    jr nz, .drop_left
    call $3D32              ; 16 pixels in front of the player, to the +X side
    call $3BA4
    ld a, [sAF2F]
    bit 0, a
    ret z
    ld b, $10               ; a wall: back into the hands, pushed to the -X side
    call $3D22
    ld a, $5F
    ldh [hFFE2], a
    ld a, $01
    ldh [hFFDF], a
    ret
.drop_left:
    call $3D22
    call $3C08
    ld a, [sAF2F]
    bit 1, a
    ret z
    ld b, $10
    call $3D32
    ld a, $5F
    ldh [hFFE2], a
    ld a, $02
    ldh [hFFDF], a
    ret
.break:
    ; LD A,0 (not XOR A) so that the pop-up movers start at 16:44CB.
    ld a, $00
    ld [sAF3A], a
    call $3ADC              ; defeated and counted
    ret
.assert $44CB
.endbody

; The state table: 16:4463.
.data $4461, $4462
