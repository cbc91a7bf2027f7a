; Objects that hide behind the scenery and pop out once the player has moved at least 0x18
; pixels away from them: two movers that go out 32 pixels and back (one downward first, one
; upward first) and a shooter that rises facing the player, fires one shot up or down at the
; player, holds and sinks back. The player's X is compared on the low bytes only.

.include "../include/hardware.inc"
.include "../include/hram.inc"
.include "../include/sram.inc"
.include "../include/wram.inc"
.bank $16

.body $44CB, $455D
.also $4566, $45EC
; The downward pop-up mover.
.entry func_16_44cb
    ld a, [sA221]
    and $F0
    jp nz, func_16_72d7
    ldh a, [hFFDF]
    dec a
    jr z, func_16_451c
    dec a
    jr z, func_16_450c
    dec a
    jr z, func_16_4537
    jr func_16_44f3
.assert $44E0

; The upward pop-up mover.
.entry func_16_44e0
    ld a, [sA221]
    and $F0
    jp nz, func_16_72d7
    ldh a, [hFFDF]
    dec a
    jr z, func_16_450c
    dec a
    jr z, func_16_451c
    dec a
    jr z, func_16_4537
.assert $44F3

; Hidden behind the scenery until the player is far enough away.
.entry func_16_44f3
    ld a, $80
    ldh [hFFDC], a
    call func_16_74b4
    cp $18
    ret c
    ld a, $01
    ldh [hFFDF], a
    ld a, $20
    ldh [hFFE8], a
.assert $4505
    ldh [hFFE9], a
    ld a, $44
    ldh [hFFE2], a
    ret
.assert $450C

; The leg upward.
.entry func_16_450c
    call func_16_751a
    ld b, $01
    call $3D2D
    ldh a, [hFFE8]
    dec a
    ldh [hFFE8], a
    ret nz
    jr func_16_452a
.assert $451C

; The leg downward.
.entry func_16_451c
    call func_16_751a
    ld b, $01
    call $3D3D
    ldh a, [hFFE8]
    dec a
    ldh [hFFE8], a
    ret nz
.assert $452A

; A pop-up's leg end: the leg count reloaded, the next state, a wait of 0x18.
.entry func_16_452a
    ldh a, [hFFE9]
    ldh [hFFE8], a
    ld hl, hFFDF
    inc [hl]
    ld a, $18
    ldh [hFFEC], a
    ret
.assert $4537

; The rest before it hides again.
.entry func_16_4537
    ldh a, [hFFEC]
    dec a
    ldh [hFFEC], a
    ret nz
    xor a
    ldh [hFFDF], a
    ret
.assert $4541

; The pop-up shooter.
.entry func_16_4541
    ld a, [sA221]
    and $F0
    jp nz, func_16_72d7
    ldh a, [hFFDF]
    and a
    jr nz, .states
    call func_16_73e0       ; hidden: keeps facing the player
    inc a                   ; 0xFF: the player to the -X side
    ld a, $00
    jr z, .face
    ld a, $20
.face:
    ldh [hFFDD], a
    jr func_16_44f3
.states:
    dec a
.assert $455D
    rst $28

; State 1: rising, aimed at the player; the shot goes at the top.
.org $4566
.entry func_16_4566
    call func_16_45da
    ld b, $01
    call $3D2D
    ldh a, [hFFE8]
    dec a
    ldh [hFFE8], a
    ret nz
    ldh a, [hFFDB]          ; the firing frame
    inc a
    ldh [hFFDB], a
    ld a, $0E
    ld [sAF36], a
    ld a, $16
    ld [sAF37], a
    ldh a, [hFFDD]          ; the shot faces as the shooter does
    ld [sAF38], a
    ldh a, [hFFDB]
    cp $13
    jr z, .fire
    ld a, [sAF38]           ; aimed down: the shot upside down
    or $40
    ld [sAF38], a
.fire:
    call func_16_736d
    ld a, $02
    ldh [hFFDF], a
    ld a, $30
    ldh [hFFEC], a
    ret
.assert $45A2

; State 2: holding at the top.
.entry func_16_45a2
    ldh a, [hFFEC]
    dec a
    ldh [hFFEC], a
    ret nz
    ld a, $03
    ldh [hFFDF], a
    ldh a, [hFFE9]
    ldh [hFFE8], a
    ldh a, [hFFDB]
    dec a
    ldh [hFFDB], a
    ret
.assert $45B6

; State 3: sinking back.
.entry func_16_45b6
    call func_16_45da
    ld b, $01
    call $3D3D
    ldh a, [hFFE8]
    dec a
    ldh [hFFE8], a
    ret nz
    ld a, $04
    ldh [hFFDF], a
    ldh [hFFEC], a
    ret
.assert $45CB

; State 4: resting, counted on every eighth engine frame.
.entry func_16_45cb
    ldh a, [hFFF0]
    and $07
    ret nz
    ldh a, [hFFEC]
    dec a
    ldh [hFFEC], a
    ret nz
    xor a
    ldh [hFFDF], a
    ret
.assert $45DA

; Aims at the player: frame 0x14 when the player is lower, else 0x12 (also when level).
.entry func_16_45da
    call func_16_741a
    ld a, [sAF2C]
    dec a
    jr nz, .up
    ld a, $14
    ldh [hFFDB], a
    ret
.up:
    ld a, $12
    ldh [hFFDB], a
    ret
.assert $45ED
.endbody

; The shooter's state table: 16:4566, 16:45A2, 16:45B6, 16:45CB.
.data $455E, $4565
