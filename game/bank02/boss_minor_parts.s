; The small parts of the last boss's fight: the markers (kinds 0x16 and 0x19) that slide down
; onto the body in slot 0 and signal their arrival, the path follower (kind 0x1B) that travels on
; two step tables and leaves the arena, the dropper (kind 0x1C) that flies with a bob until it is
; above the player and then drops to the floor, and the edge respawn of the patrolling parts.
; Their handlers jump through tables indexed by the state itself.

.include "../include/hardware.inc"
.include "../include/hram.inc"
.include "../include/sram.inc"
.include "../include/wram.inc"
.bank $02

; State 3 of the kinds 0x15/0x18: the next shape every 8th pass; at 0x63 the part starts again
; at Y 0x38 in shape 0x60, harmless, at the left or right edge as the divider's bit 0 says.
.body $6B01, $6B2F
.entry func_02_6b01
    ldh a, [hFFF0]
    and $07
    ret nz
    ldh a, [hFFDB]
    inc a
    ldh [hFFDB], a
    cp $63
    ret nz
    ld a, $38
    ldh [hFFD9], a
    ld a, $60
    ldh [hFFDB], a
    xor a
    ldh [hFFE2], a
    ldh [hFFDF], a
    ldh [hFFE9], a
    ld a, [rDIV]        ; three-byte read, as in the other parts: lands 0x6B30
    and $01
    jr z, .left
    ld a, $A7
    ldh [hFFDA], a
    ret
.left:
    xor a
    ldh [hFFDA], a
    inc a               ; patrolling to the right
    ldh [hFFE9], a
    ret
.assert $6B30
.endbody

; Kind 0x16, the marker of kind 0x17's body.
.body $6B30, $6B32
.entry func_02_6b30
    ldh a, [hFFDF]
.assert $6B32
    rst $28
.assert $6B33
.endbody
.data $6B33, $6B36

; Its state 0: at the top of the arena above the body, in shape 0x70.
.body $6B37, $6B4C
.entry func_02_6b37
    ld a, $70
    ldh [hFFDB], a
    ld a, [sAD0A]
    ldh [hFFDA], a
    ld a, $10
    ldh [hFFD9], a
    ld a, $01
    ldh [hFFDF], a
    ld a, $10
    ldh [hFFDE], a
    ret
.assert $6B4D
.endbody

; State 1 of both markers: a pixel down every 2nd pass until its row (Y & 0xF0) is 0x20 above the
; body's row; then the arrival is signalled and the marker removes itself.
.body $6B4D, $6B6D
.entry func_02_6b4d
    ldh a, [hFFF0]
    and $01
    ret nz
    ld b, $01
    call func_02_7276
    ldh a, [hFFD9]
    and $F0
    add a, $20
    ld b, a
    ld a, [sAD09]
    and $F0
    cp b
    ret nz
    ld a, $01
    ld [sAFD0], a
    call func_02_7157
    ret
.assert $6B6E
.endbody

; Kind 0x19, the marker of kind 0x1A's body.
.body $6B6E, $6B70
.entry func_02_6b6e
    ldh a, [hFFDF]
.assert $6B70
    rst $28
.assert $6B71
.endbody
.data $6B71, $6B74

; Its state 0: as kind 0x16's, in shape 0x71.
.body $6B75, $6B8A
.entry func_02_6b75
    ld a, $71
    ldh [hFFDB], a
    ld a, [sAD0A]
    ldh [hFFDA], a
    ld a, $10
    ldh [hFFD9], a
    ld a, $01
    ldh [hFFDF], a
    ld a, $10
    ldh [hFFDE], a
    ret
.assert $6B8B
.endbody

; Kind 0x1B, the path follower: animated on every pass.
.body $6FE0, $6FE5
.entry func_02_6fe0
    call func_02_73b9
    ldh a, [hFFDF]
.assert $6FE5
    rst $28
.assert $6FE6
.endbody
.data $6FE6, $6FEB

; Its state 1: a step of the path to the left. The end marker of the X steps sends it back to
; step 0x3A without moving in that pass.
.body $7000, $7014
.entry func_02_7000
    ld hl, $7039
    call func_02_716b
    ld a, b
    cp $80
    jr z, .repeat
    call func_02_7264
    jr func_02_7015.edge
.repeat:
    ld a, $3A
    ldh [hFFE0], a
    ret
.assert $7015
.endbody

; Its state 2: a step to the right; off the screen (X 0xB0 or more, on either side) the part
; removes itself, else the Y step of the same index.
.body $7015, $7038
.entry func_02_7015
    ld hl, $7039
    call func_02_716b
    ld a, b
    cp $80
    jr z, func_02_7000.repeat
    call func_02_726a
.edge:
    ldh a, [hFFDA]
    cp $B0
    jp nc, func_02_7157
    ld hl, $707E
    call func_02_716b
    call func_02_7276
    ldh a, [hFFE0]
    inc a
    ldh [hFFE0], a
    ret
.assert $7039
.endbody

; The path's X steps (0x80 ends it) and its signed Y steps.
.data $7039, $707D
.data $707E, $70C1

; Kind 0x1C, the dropper.
.body $70C2, $70C4
.entry func_02_70c2
    ldh a, [hFFDF]
.assert $70C4
    rst $28
.assert $70C5
.endbody
.data $70C5, $70CE

; Its state 0: the way it faces.
.body $70CF, $70D2
.entry func_02_70cf
    call func_3cb1
    ret
.assert $70D3
.endbody

; Its state 1: 2 pixels to the left a pass.
.body $70D3, $70D9
.entry func_02_70d3
    ld b, $02
    call func_02_7264
    jr func_02_70da.bob
.assert $70DA
.endbody

; Its state 2: 2 pixels to the right a pass; every 4th pass a bob on the ramps, and once within
; 8 pixels of the player the hop that starts the drop. It never turns: X wraps.
.body $70DA, $711D
.entry func_02_70da
    ld b, $02
    call func_02_726a
.bob:
    call func_02_73c0
    ldh a, [hFFF0]
    and $03
    ret nz
    call func_02_72db
    cp $08
    jr nc, .arc
    ld a, $03
    ldh [hFFDF], a
    xor a
    ldh [hFFE0], a
    ldh [hFFE8], a
    ld a, $06
    ld [sA460], a
    ret
.arc:
    ldh a, [hFFE8]
    and a
    jr nz, .fall
    call func_02_71eb
    call func_02_7270
    jr .half
.fall:
    call func_02_7187
    call func_02_7276
.half:
    ldh a, [hFFE0]
    cp c
    ret nz
    xor a
    ldh [hFFE0], a
    ldh a, [hFFE8]
    xor $01
    ldh [hFFE8], a
    ret
.assert $711E
.endbody

; Its state 3: the hop up, then the drop down to the floor at Y 0x90, where it stays in its shape
; 0x6C (state 4).
.body $711E, $714C
.entry func_02_711e
    call func_02_73c0
    ldh a, [hFFE8]
    and a
    jr nz, .fall
    call func_02_71e4
    call func_02_7270
    ldh a, [hFFE0]
    cp c
    ret nz
    xor a
    ldh [hFFE0], a
    inc a
    ldh [hFFE8], a
    ret
.fall:
    ldh a, [hFFD9]
    cp $90
    jr nc, .landed
    call func_02_718f
    call func_02_7276
    ret
.landed:
    ld a, $6C
    ldh [hFFDB], a
    ld a, $04
    ldh [hFFDF], a
    ret
.assert $714D
.endbody

; Its state 4: resting.
.body $714D, $714D
.entry func_02_714d
    ret
.endbody
