; The in-level update chain (bank 0): the fixed running order of the per-frame player and
; object steps, and the scripted player move that replaces normal play while 0xA221 holds a
; move request (0x10 down, 0x20 up, 0x30 right, 0x40 left).

.bank 0
.body $0F71, $0FBE
.entry func_0f71
level_update:
    call $307D
    call $13FE
    ld a, [$A221]
    cp $10
    jr nc, .scripted
.assert $0F7E
    call $0FF2              ; player input
.assert $0F81
    call $1BFF
    call $129F              ; ground step
    call $1413
    call $14A6
.assert $0F8D
    call $126F
    call $160A
    call $1090
    call $14FA
    call $1701
    call $16CC
    call $181C
    call $0FBF
    call $14BF              ; push step
    call $1189
    call $319F
.assert $0FAE
    call $3451              ; item effects
    call $32C1
    call $331C
    call $324F
    ret
.assert $0FBB
.scripted:
    call scripted_move
    ret
.assert $0FBF
.endbody

; One frame of a scripted move: two pixels, then the checks; each check's carry keeps the move
; going in the next frame.
.body $10EC, $1188
.entry func_10ec
scripted_move:
    ld a, [$A221]
    cp $10
    jr nz, .up
    ldh a, [$C0]
    add $02
    ldh [$C0], a
    ldh a, [$C1]
    adc $00
    ldh [$C1], a
    ld a, $01
    ld [$A237], a
.assert $1104
    call $1DFE
    ret c
.assert $1108
    call $1E36
    ret c
    xor a
    ld [$A221], a
    ret
.up:
    ld a, [$A221]
    cp $20
    jr nz, .right
    ldh a, [$C0]
    sub $02
    ldh [$C0], a
    ldh a, [$C1]
    sbc $00
    ldh [$C1], a
    ld a, $01
    ld [$A237], a
.assert $1129
    call $1DFE
    ret c
.assert $112D
    call $1E36
    ret c
    xor a
    ld [$A221], a
    ret
.right:
    ld a, [$A221]
    cp $30
    jr nz, .left
    ldh a, [$C2]
    add $02
    ldh [$C2], a
    ldh a, [$C3]
    adc $00
    ldh [$C3], a
    ld a, $01
    ld [$A235], a
    ld b, $01
.assert $1150
    call $14E3
.assert $1153
    call $1E8D
    ret c
.assert $1157
    call $1E7C
    ret c
    xor a
    ld [$A221], a
    ret
.left:
    ld a, [$A221]
    cp $40
    ret nz
    ldh a, [$C2]
    sub $02
    ldh [$C2], a
    ldh a, [$C3]
    sbc $00
    ldh [$C3], a
    ld a, $01
    ld [$A236], a
    ld b, $01
    call $14E3
.assert $117C
    call $1E8D
    ret c
.assert $1180
    call $1E7C
    ret c
    xor a
    ld [$A221], a
    ret
.assert $1189
.endbody
