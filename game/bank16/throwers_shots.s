; Two throwers and the shots they are seen with.
;
; The standing thrower faces the player and releases an object of kind 0x24 (facing its own way)
; every time its wait runs out, plays a short frame cycle and turns to the player again.
;
; The hopping shot jumps 0x10 pixels ahead on its first run, then travels a pixel a run while it
; hops (up on the short rising curve, down on the speeding-up one until it finds ground); a wall
; ahead removes it for good.
;
; The walking thrower walks as the ledge-turning walker does; after 0x30 (later 0x58) runs it
; stops, releases an object of kind 0x26 with sound 0x11, pauses 0x10 runs and steps back three
; pixels before it walks on.
;
; The accelerating shot starts 0x0F pixels up and 0x0B ahead of where it was made, creeps a pixel
; on every fourth engine frame while its frame counts up to 0x49, then flies two pixels a run.

.include "../include/hardware.inc"
.include "../include/hram.inc"
.include "../include/sram.inc"
.include "../include/wram.inc"
.bank $16

.body $5FDF, $5FF1
.also $5FF8, $601B
; The standing thrower: faces the player and releases objects of kind 0x24.
.entry func_16_5fdf
    ldh a, [hFFDF]
    and a
    jr nz, .states
    ld a, $4D
    ldh [hFFE2], a
    call func_16_73c6
    ld a, $18
    ldh [hFFEC], a
    ret
.states:
    dec a
.assert $5FF1
    rst $28

; States 1 and 2: waiting to release.
.org $5FF8
.entry func_16_5ff8
    ldh a, [hFFEC]
    and a
    jr z, .release
    dec a
    ldh [hFFEC], a
    ret nz
.release:
    ld a, $3E
    ld [sAF37], a
    ldh a, [hFFDD]
    ld [sAF38], a
    ld a, $24
    ld [sAF36], a
    call func_16_736d
    ld a, $10
    ldh [hFFEC], a
    ld a, $03
    ldh [hFFDF], a
    ret
.assert $601C
.endbody

; State 3: the frame cycle, then facing the player for the long wait.
.body $601C, $6030
.entry func_16_601c
    call func_16_757e
    ldh a, [hFFEC]
    dec a
    ldh [hFFEC], a
    ret nz
    ld a, $3B
    ldh [hFFDB], a
    call func_16_73c6
    ld a, $70
    ldh [hFFEC], a
    ret
.assert $6031
.endbody

; The thrower's state table: 16:5FF8, 16:5FF8, 16:601C.
.data $5FF2, $5FF7

.body $6031, $6050
.also $6055, $60A9
; The hopping shot: jumps ahead, then travels hopping; a wall ahead removes it.
.entry func_16_6031
    call func_16_75b6
    ldh a, [hFFDF]
    and a
    jr nz, .states
    ld a, $48
    ldh [hFFE2], a
    call func_3cb1
    ld b, $10
    ldh a, [hFFDD]          ; the whole byte, not only the facing bit
    and a
    jr nz, .right
    call func_3d22
    ret
.right:
    call func_3d32
    ret
.states:
    dec a
.assert $6050
    rst $28

; State 1: to the -X side.
.org $6055
.entry func_16_6055
    call func_3c1c
    ld a, [sAF2F]
    bit 1, a
    jr nz, .wall
    ld b, $01
    call func_3d22
    jr func_16_606f.hop
.wall:
    ld a, $02               ; gone for good: the level list does not bring it back
    ld [sAF26], a
    call func_16_72d7
    ret
.assert $606F

; State 2: to the +X side.
.entry func_16_606f
    call func_3bb8
    ld a, [sAF2F]
    bit 0, a
    jr nz, func_16_6055.wall
    ld b, $01
    call func_3d32
.assert $607E
.hop:
    ldh a, [hFFE8]
    and a
    jr nz, .fall
    call func_16_7465
    call func_3d2d
    ldh a, [hFFE0]
    cp c
    ret nz
    jr .turn
.fall:
    call func_3b40
    ld a, [sAF2F]
    bit 3, a
    jr nz, .turn            ; landed: no step on this run
    call func_16_7441
    call func_3d3d
    ret
.turn:
    xor a
    ldh [hFFE0], a
    ldh a, [hFFE8]
    xor $01
    ldh [hFFE8], a
    ret
.assert $60AA
.endbody

; The hopping shot's state table: 16:6055, 16:606F.
.data $6051, $6054

.body $60AA, $60CC
.also $60D5, $60FD
; The walking thrower: walks as the ledge-turning walker, stops to release kind 0x26.
.entry func_16_60aa
    ldh a, [hFFDF]
    and a
    jr nz, .run
    ld a, $4D
    ldh [hFFE2], a
    call func_16_73c6
    ld a, $30
    ldh [hFFE9], a
    ret
.run:
    ; The count runs on every state call, in the pause too; the pause sets it again long before
    ; it could come round to 0.
    ldh a, [hFFE9]
    dec a
    ldh [hFFE9], a
    jr z, .release
    ldh a, [hFFDF]
    cp $03
    call c, func_16_7585
    ldh a, [hFFDF]
    dec a
.assert $60CC
    rst $28

.org $60D5
.release:
    ld a, $42
    ldh [hFFDB], a
    ld a, $45
    ld [sAF37], a
    ldh a, [hFFDD]
    ld [sAF38], a
    ld a, $26
    ld [sAF36], a
    call func_16_736d
    ld a, $10
    ldh [hFFEC], a
    ldh a, [hFFDF]
    inc a
    inc a
    ldh [hFFDF], a
    xor a                   ; the walk's frame cycle starts again
    ldh [hFFEA], a
    ld a, $11
    ld [sA470], a
    ret
.assert $60FE
.endbody

; States 3 and 4: the pause, then the step back (the whole facing byte chooses the side).
.body $60FE, $611C
.entry func_16_60fe
    ldh a, [hFFEC]
    dec a
    ldh [hFFEC], a
    ret nz
    ld a, $58
    ldh [hFFE9], a
    ldh a, [hFFDF]
    dec a
    dec a
    ldh [hFFDF], a
    ld b, $03
    ldh a, [hFFDD]
    and a
    jr nz, .back_left
    call func_3d32
    ret
.back_left:
    call func_3d22
    ret
.assert $611D
.endbody

; The walking thrower's state table: 16:42FB, 16:431A, 16:60FE, 16:60FE.
.data $60CD, $60D4
.unreached $611D, $611D

.body $611E, $613F
.also $6148, $6178
; The accelerating shot: placed ahead of its maker, creeps while its frame counts, then flies.
.entry func_16_611e
    ldh a, [hFFDF]
    and a
    jr nz, .states
    ld a, $48
    ldh [hFFE2], a
    call func_3cb1
    ld b, $0F
    call func_3d2d
    ld b, $0B
    ldh a, [hFFDF]
    dec a
    jr nz, .right
    call func_3d22
    ret
.right:
    call func_3d32
    ret
.states:
    dec a
.assert $613F
    rst $28

; States 1 and 2: creeping.
.org $6148
.entry func_16_6148
    ldh a, [hFFF0]
    and $03
    ret nz
    ld b, $01
    call func_3d22
    jr func_16_6154.frame
.assert $6154

; The accelerating shot's state 2: a pixel to +X on every 4th engine frame, frame counting.
.entry func_16_6154
    ldh a, [hFFF0]
    and $03
    ret nz
    ld b, $01
    call func_3d32
.frame:
    ldh a, [hFFDB]
    inc a
    ldh [hFFDB], a
    cp $49
    ret nz
    ldh a, [hFFDF]          ; flying from now on (state 3 or 4)
    inc a
    inc a
    ldh [hFFDF], a
    ret
.assert $616D

; States 3 and 4: flying.
.entry func_16_616d
    ld b, $02
    call func_3d22
    ret
.assert $6173
; The accelerating shot's state 4: two pixels to +X.
.entry func_16_6173
    ld b, $02
    call func_3d32
    ret
.assert $6179
.endbody

; The accelerating shot's state table: 16:6148, 16:6154, 16:616D, 16:6173.
.data $6140, $6147
