; The diagonal shooter faces the player and fires a shot every 0x70 runs: the first at once,
; then a wait of 0x10 before it turns to the player again and 0x60 more before the next. The shot
; takes the shooter's facing as its way and climbs two pixels across to one up every other run.

.include "../include/hardware.inc"
.include "../include/hram.inc"
.include "../include/sram.inc"
.include "../include/wram.inc"
.bank $16

.body $56D9, $56E7
.also $56EE, $5762
; Kind 0x51, the diagonal shooter: faces the player and fires a shot every 0x70 runs.
.entry func_16_56d9
    ldh a, [hFFDF]
    and a
    jr nz, .states
    ld a, $4D
    ldh [hFFE2], a
    call func_16_73c6
    ret
.states:
    dec a
.assert $56E7
    rst $28

; States 1 and 2: waiting, then firing.
.org $56EE
.entry func_16_56ee
    ldh a, [hFFEC]
    and a
    jr z, .fire
    dec a
    ldh [hFFEC], a
    ret nz
.fire:
    ld a, $2B
    ldh [hFFDB], a
    ld a, $2C
    ld [sAF37], a
    ldh a, [hFFDD]
    ld [sAF38], a
    ld a, $52
    ld [sAF36], a
    call func_16_736d       ; with every slot taken there is no shot, and the rhythm goes on
    ld a, $10
    ldh [hFFEC], a
    ld a, $03
    ldh [hFFDF], a
    ret
.assert $5716

; State 3: waiting, then turning to the player.
.entry func_16_5716
    ldh a, [hFFEC]
    dec a
    ldh [hFFEC], a
    ret nz
    ld a, $2A
    ldh [hFFDB], a
    call func_16_73c6
    ld a, $60
    ldh [hFFEC], a
    ret
.assert $5728

; The shot.
.entry func_16_5728
    ldh a, [hFFDF]
    dec a
    jr z, .left
    dec a
    jr z, .right
    ld a, $4D
    ldh [hFFE2], a
    call func_3cb1
    ld a, $0B
    ld [sA478], a
    ret
.assert $573D
.left:
    call func_16_75b6
    ldh a, [hFFF0]
    and $01
    ret nz
    ld b, $02
    call func_3d22
    ld b, $01
    call func_3d2d
    ret
.assert $5750
.right:
    call func_16_75b6
    ldh a, [hFFF0]
    and $01
    ret nz
    ld b, $02
    call func_3d32
    ld b, $01
    call func_3d2d
    ret
.assert $5763
.endbody

; The state table: 16:56EE, 16:56EE, 16:5716.
.data $56E8, $56ED
