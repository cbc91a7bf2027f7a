; Objects made of two: a child takes its position from its parent's slot (the slot address the
; creator left in its list pointer) on every run, a fixed height above or below it.
;
; The rider sits 0x18 above the wave platform that creates it and never looks whether that one
; is still there. The walking spawner runs away from the player with its companion 0x14 below
; it; it walks on whatever it meets, drops off ledges and walks on where it lands. The companion
; leaves quietly on its first run after the spawner's slot stops being active.

.include "../include/hardware.inc"
.include "../include/hram.inc"
.include "../include/sram.inc"
.include "../include/wram.inc"
.bank $16

; Alternate kind 0x45: the rider.
.body $65C7, $65E0
.also $65E3, $65EB
.entry func_16_65c7
    ldh a, [hFFDF]
    and a
    jr nz, .states
    ld a, $4D
    ldh [hFFE2], a
    ld a, $01
    ldh [hFFDF], a
    ld b, $18
    call func_3d2d
    ret
.states:
    call func_16_757e
    ldh a, [hFFDF]
    dec a
.assert $65E0
    rst $28

.org $65E3
; The rider's state 1: 0x18 above its parent, the wave platform.
.entry func_16_65e3
    call func_16_74f5
    ld b, $18
    call func_3d2d
    ret
.assert $65EC
.endbody

; The rider's state table: 16:65E3.
.data $65E1, $65E2

; Alternate kind 0x36: the walking spawner. States 1 and 2 walk to +X and -X, 3 and 4 fall
; moving that way.
.body $68E4, $6914
.also $691D, $6968
.entry func_16_68e4
    ldh a, [hFFDF]
    and a
    jr nz, .states
    call func_16_73c6
    ldh a, [hFFDD]          ; it walks away from the player: face that way
    xor $20
    ldh [hFFDD], a
    ld a, $85
    ldh [hFFE2], a
    ld a, $5A
    ld [sAF37], a
    ldh a, [hFFDD]
    ld [sAF38], a
    ld a, $37
    ld [sAF36], a
    call func_16_736d
    ld b, $10
    call func_3d2d
    ld a, $12
    ld [sA470], a
    ret
.states:
    dec a
.assert $6914
    rst $28

; No ground below: fall on, moving the same way.
.org $691D
.ground:
    call func_3b54
    ld a, [sAF2F]
    bit 3, a
    ret nz
    ldh a, [hFFDF]
    add $02
    ldh [hFFDF], a
    ret
.assert $692D

; State 2: walking to -X; the ground is looked at on odd frames, the step made on even ones.
.entry func_16_692d
    ldh a, [hFFF0]
    and $01
    jr nz, func_16_68e4.ground
.left:
    ld b, $03
    call func_3d22
    ret
.assert $6939

; State 1: walking to +X.
.entry func_16_6939
    ldh a, [hFFF0]
    and $01
    jr nz, func_16_68e4.ground
.right:
    ld b, $03
    call func_3d32
    ret
.assert $6945

; State 3: falling, moving to +X on even frames.
.entry func_16_6945
    ldh a, [hFFF0]
    and $01
    jr nz, func_16_694d.fall
    jr func_16_6939.right
.assert $694D

; State 4: falling, moving to -X on even frames; on odd ones the drop, walking again on ground.
.entry func_16_694d
    ldh a, [hFFF0]
    and $01
    jr z, func_16_692d.left
.assert $6953
.fall:
    call func_16_7451
    call func_3d3d
    call func_3b54
    ld a, [sAF2F]
    bit 3, a
    ret z
    ldh a, [hFFDF]
    sub $02
    ldh [hFFDF], a
    ret
.assert $6969
.endbody

; The spawner's state table: 16:6939, 16:692D, 16:6945, 16:694D.
.data $6915, $691C

; Alternate kind 0x37: the spawner's companion.
.body $6969, $6976
.also $6979, $6991
.entry func_16_6969
    ldh a, [hFFDF]
    and a
    jr nz, .states
    ld a, $01
    ldh [hFFDF], a
    ret
.states:
    ldh a, [hFFDF]
    dec a
.assert $6976
    rst $28

.org $6979
; The companion's state 1: 0x14 below the walking spawner, gone once that one is not active.
.entry func_16_6979
    call func_16_7585
    call func_16_74f5       ; sAF07 set: the parent's slot is not active any more
    ld b, $14
    call func_3d3d
    ld a, [sAF07]
    and a
    ret z
    ld a, $02               ; removed for good, nothing counted
    ld [sAF26], a
    call func_16_72d7
    ret
.assert $6992
.endbody

; The companion's state table: 16:6979.
.data $6977, $6978
