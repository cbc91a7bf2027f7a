; The in-level update chain (bank 0): the fixed running order of the per-frame player and
; object steps, and the scripted player move that replaces normal play while 0xA221 holds a
; move request (0x10 down, 0x20 up, 0x30 right, 0x40 left).

.include "../include/hardware.inc"
.include "../include/hram.inc"
.include "../include/sram.inc"
.include "../include/wram.inc"
.bank 0
.body $0F71, $0FBE
; The player update: the player routines in their fixed order, or a pipe travel or scripted move.
.entry func_0f71
    call func_307d
    call func_13fe
    ld a, [sA221]
    cp $10
    jr nc, .scripted
.assert $0F7E
    call func_0ff2          ; player input
.assert $0F81
    call func_1bff
    call func_129f          ; ground step
    call func_1413
    call func_14a6
.assert $0F8D
    call func_126f
    call func_160a
.assert $0F93
    call func_1090
    call func_14fa
.assert $0F99
    call func_1701
    call func_16cc
.assert $0F9F
    call func_181c
.assert $0FA2
    call func_0fbf
    call func_14bf          ; push step
.assert $0FA8
    call func_1189
    call func_319f
.assert $0FAE
    call func_3451          ; item effects
    call func_32c1
    call func_331c
    call func_324f
    ret
.assert $0FBB
.scripted:
    call func_10ec
    ret
.assert $0FBF
.endbody

; One frame of a scripted move: two pixels, then the checks; each check's carry keeps the move
; going in the next frame.
.body $10EC, $1188
.entry func_10ec
    ld a, [sA221]
    cp $10
    jr nz, .up
    ldh a, [hFFC0]
    add $02
    ldh [hFFC0], a
    ldh a, [hFFC1]
    adc $00
    ldh [hFFC1], a
    ld a, $01
    ld [sA237], a
.assert $1104
    call func_1dfe
    ret c
.assert $1108
    call func_1e36
    ret c
    xor a
    ld [sA221], a
    ret
.up:
    ld a, [sA221]
    cp $20
    jr nz, .right
    ldh a, [hFFC0]
    sub $02
    ldh [hFFC0], a
    ldh a, [hFFC1]
    sbc $00
    ldh [hFFC1], a
    ld a, $01
    ld [sA237], a
.assert $1129
    call func_1dfe
    ret c
.assert $112D
    call func_1e36
    ret c
    xor a
    ld [sA221], a
    ret
.right:
    ld a, [sA221]
    cp $30
    jr nz, .left
    ldh a, [hFFC2]
    add $02
    ldh [hFFC2], a
    ldh a, [hFFC3]
    adc $00
    ldh [hFFC3], a
    ld a, $01
    ld [sA235], a
    ld b, $01
.assert $1150
    call func_14e3
.assert $1153
    call func_1e8d
    ret c
.assert $1157
    call func_1e7c
    ret c
    xor a
    ld [sA221], a
    ret
.left:
    ld a, [sA221]
    cp $40
    ret nz
    ldh a, [hFFC2]
    sub $02
    ldh [hFFC2], a
    ldh a, [hFFC3]
    sbc $00
    ldh [hFFC3], a
    ld a, $01
    ld [sA236], a
    ld b, $01
    call func_14e3
.assert $117C
    call func_1e8d
    ret c
.assert $1180
    call func_1e7c
    ret c
    xor a
    ld [sA221], a
    ret
.assert $1189
.endbody
