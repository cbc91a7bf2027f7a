; Boss kind 0x13: once the countdown has run out it flies a fixed route round the screen until it
; is beaten, 29 states (3 to 31), each a straight run or an arc, the last leading back to state 3.
; A straight run moves by its speed every pass and counts its counter down by the same speed; an
; arc reads a pair of step tables (one per axis) until the first one's end byte 0x80, and the pass
; that reads it only moves on to the next state. Each state's end sets what the next one needs.
; Behind the background (hFFDC = 0x80) the route makes no sound.

.include "../include/hardware.inc"
.include "../include/hram.inc"
.include "../include/sram.inc"
.include "../include/wram.inc"
.bank $02

; The step of every pass from state 3 on, before the state's own: the attribute bits, the wobble,
; and on even passes in front of the background the flight's sound, now and then a second one.
.body $63FF, $641F
.entry func_02_63ff
    ld a, $10
    ldh [hFFDE], a
    call func_02_7339
    ldh a, [hFFDC]
    and a
    ret nz
    ldh a, [hFFF0]
    and $01
    ret nz
    ld a, $07
    ld [sA478], a
    ld a, [rDIV]        ; three-byte read: lands 0x6420
    and $3F
    ret nz
    ld a, $03
    ld [sA470], a
    ret
.assert $6420
.endbody

; State 2, beaten: it blinks by its shape while the beaten state counts down; the attribute bits
; that the beaten state flashes are set back every pass.
.body $6420, $642A
.entry func_02_6420
    call func_02_72fd
    call func_02_5443
    ld a, $10
    ldh [hFFDE], a
    ret
.assert $642B
.endbody

; State 3: after the pause, 2 pixels left a pass.
.body $642B, $6447
.entry func_02_642b
    ldh a, [hFFEC]
    and a
    jr z, .run
    dec a
    ldh [hFFEC], a
    ret
.run:
    ld b, $02
    call func_02_7264
    ldh a, [hFFE9]
    sub b
    ldh [hFFE9], a
    ret nz
    xor a
    ldh [hFFDC], a
    ldh a, [hFFDF]
    inc a
    ldh [hFFDF], a
    ret
.assert $6448
.endbody

; State 4: the arc down by 0x6472 and left by 0x648C.
.body $6448, $6471
.entry func_02_6448
    ld hl, $6472
    call func_02_716b
    ld a, b
    cp $80
    jr z, .end
    call func_02_7276
    ld hl, $648C
    call func_02_716b
    call func_02_7264
    ldh a, [hFFE0]
    inc a
    ldh [hFFE0], a
    ret
.end:
    xor a
    ldh [hFFE0], a
    ldh a, [hFFDF]
    inc a
    ldh [hFFDF], a
    ld a, $4C
    ldh [hFFE9], a
    ret
.assert $6472
.endbody
.data $6472, $648B
.data $648C, $64A4

; State 5: 2 pixels left a pass.
.body $64A5, $64BF
.entry func_02_64a5
    ld b, $02
    call func_02_7264
    ldh a, [hFFE9]
    sub b
    ldh [hFFE9], a
    ret nz
    ld a, $06
    ldh [hFFDF], a
    ld a, $45
    ldh [hFFDB], a
    xor a
    ldh [hFFEA], a
    ld a, $44
    ldh [hFFE2], a
    ret
.assert $64C0
.endbody

; State 6: the arc up by 0x64EA and left by 0x64F7.
.body $64C0, $64E9
.entry func_02_64c0
    ld hl, $64EA
    call func_02_716b
    ld a, b
    cp $80
    jr z, .end
    call func_02_7270
    ld hl, $64F7
    call func_02_716b
    call func_02_7264
    ldh a, [hFFE0]
    inc a
    ldh [hFFE0], a
    ret
.end:
    xor a
    ldh [hFFE0], a
    ldh a, [hFFDF]
    inc a
    ldh [hFFDF], a
    ld a, $1C
    ldh [hFFE8], a
    ret
.assert $64EA
.endbody
.data $64EA, $64F6
.data $64F7, $6503

; State 7: 1 pixel up a pass.
; Its end moves 4 to the right and runs on into state 8 in the same pass.
.body $6504, $6526
.entry func_02_6504
    ld b, $01
    call func_02_7270
    ldh a, [hFFE8]
    sub b
    ldh [hFFE8], a
    ret nz
    ld a, $08
    ldh [hFFDF], a
    ld a, $42
    ldh [hFFDB], a
    xor a
    ldh [hFFEA], a
    ld a, $24
    ldh [hFFE9], a
    ld b, $04
    call func_02_726a
    ld a, $80
    ldh [hFFDC], a
.assert $6527
.endbody

; State 8: 2 pixels left a pass.
.body $6527, $6547
.entry func_02_6527
    ld b, $02
    call func_02_7264
    ldh a, [hFFE9]
    sub b
    ldh [hFFE9], a
    ret nz
    ldh a, [hFFDF]
    inc a
    ldh [hFFDF], a
    ld a, $40
    ldh [hFFEC], a
    ld a, $45
    ldh [hFFE2], a
    ld a, $20
    ldh [hFFDD], a
    ld a, $24
    ldh [hFFE9], a
    ret
.assert $6548
.endbody

; State 9: after the pause, 2 pixels right a pass.
.body $6548, $6564
.entry func_02_6548
    ldh a, [hFFEC]
    and a
    jr z, .run
    dec a
    ldh [hFFEC], a
    ret
.run:
    ld b, $02
    call func_02_726a
    ldh a, [hFFE9]
    sub b
    ldh [hFFE9], a
    ret nz
    xor a
    ldh [hFFDC], a
    ldh a, [hFFDF]
    inc a
    ldh [hFFDF], a
    ret
.assert $6565
.endbody

; State 10: the arc down by 0x658F and right by 0x65A0.
.body $6565, $658E
.entry func_02_6565
    ld hl, $658F
    call func_02_716b
    ld a, b
    cp $80
    jr z, .end
    call func_02_7276
    ld hl, $65A0
    call func_02_716b
    call func_02_726a
    ldh a, [hFFE0]
    inc a
    ldh [hFFE0], a
    ret
.end:
    xor a
    ldh [hFFE0], a
    ldh a, [hFFDF]
    inc a
    ldh [hFFDF], a
    ld a, $50
    ldh [hFFE9], a
    ret
.assert $658F
.endbody
.data $658F, $659F
.data $65A0, $65AF

; State 11: 2 pixels right a pass.
.body $65B0, $65CB
.entry func_02_65b0
    ld b, $02
    call func_02_726a
    ldh a, [hFFE9]
    sub b
    ldh [hFFE9], a
    ret nz
    ldh a, [hFFDF]
    inc a
    ldh [hFFDF], a
    ld a, $45
    ldh [hFFDB], a
    xor a
    ldh [hFFEA], a
    ld a, $44
    ldh [hFFE2], a
    ret
.assert $65CC
.endbody

; State 12: the arc up by 0x64EA and right by 0x64F7.
.body $65CC, $65F5
.entry func_02_65cc
    ld hl, $64EA
    call func_02_716b
    ld a, b
    cp $80
    jr z, .end
    call func_02_7270
    ld hl, $64F7
    call func_02_716b
    call func_02_726a
    ldh a, [hFFE0]
    inc a
    ldh [hFFE0], a
    ret
.end:
    xor a
    ldh [hFFE0], a
    ldh a, [hFFDF]
    inc a
    ldh [hFFDF], a
    ld a, $44
    ldh [hFFE8], a
    ret
.assert $65F6
.endbody

; State 13: 1 pixel up a pass.
.body $65F6, $6610
.entry func_02_65f6
    ld b, $01
    call func_02_7270
    ldh a, [hFFE8]
    sub b
    ldh [hFFE8], a
    ret nz
    ld a, $0E
    ldh [hFFDF], a
    ld a, $42
    ldh [hFFDB], a
    xor a
    ldh [hFFEA], a
    ld a, $40
    ldh [hFFDD], a
    ret
.assert $6611
.endbody

; State 14: the arc up by 0x64F7 and left by 0x64EA.
.body $6611, $663A
.entry func_02_6611
    ld hl, $64F7
    call func_02_716b
    ld a, b
    cp $80
    jr z, .end
    call func_02_7270
    ld hl, $64EA
    call func_02_716b
    call func_02_7264
    ldh a, [hFFE0]
    inc a
    ldh [hFFE0], a
    ret
.end:
    xor a
    ldh [hFFE0], a
    ldh a, [hFFDF]
    inc a
    ldh [hFFDF], a
    ld a, $1C
    ldh [hFFE9], a
    ret
.assert $663B
.endbody

; State 15: 2 pixels left a pass.
.body $663B, $6659
.entry func_02_663b
    ld b, $02
    call func_02_7264
    ldh a, [hFFE9]
    sub b
    ldh [hFFE9], a
    ret nz
    ld a, $10
    ldh [hFFDF], a
    ld a, $60
    ldh [hFFE8], a
    ld a, $45
    ldh [hFFDB], a
    xor a
    ldh [hFFEA], a
    ld a, $45
    ldh [hFFE2], a
    ret
.assert $665A
.endbody

; State 16: 3 pixels down a pass.
.body $665A, $6678
.entry func_02_665a
    ld b, $03
    call func_02_7276
    ldh a, [hFFE8]
    sub b
    ldh [hFFE8], a
    ret nz
    ld a, $11
    ldh [hFFDF], a
    ld a, $1C
    ldh [hFFE9], a
    ld a, $20
    ldh [hFFDD], a
    ld a, $42
    ldh [hFFDB], a
    xor a
    ldh [hFFEA], a
    ret
.assert $6679
.endbody

; State 17: 2 pixels right a pass.
.body $6679, $6688
.entry func_02_6679
    ld b, $02
    call func_02_726a
    ldh a, [hFFE9]
    sub b
    ldh [hFFE9], a
    ret nz
    ld a, $12
    ldh [hFFDF], a
    ret
.assert $6689
.endbody

; State 18: the arc up by 0x66B7 and right by 0x66C3.
.body $6689, $66B6
.entry func_02_6689
    ld hl, $66B7
    call func_02_716b
    ld a, b
    cp $80
    jr z, .end
    call func_02_7270
    ld hl, $66C3
    call func_02_716b
    call func_02_726a
    ldh a, [hFFE0]
    inc a
    ldh [hFFE0], a
    ret
.end:
    xor a
    ldh [hFFE0], a
    ldh a, [hFFDF]
    inc a
    ldh [hFFDF], a
    ld a, $24
    ldh [hFFE9], a
    ld a, $80
    ldh [hFFDC], a
    ret
.assert $66B7
.endbody
.data $66B7, $66C2
.data $66C3, $66CD

; State 19: 2 pixels right a pass.
.body $66CE, $66E8
.entry func_02_66ce
    ld b, $02
    call func_02_726a
    ldh a, [hFFE9]
    sub b
    ldh [hFFE9], a
    ret nz
    ld a, $14
    ldh [hFFDF], a
    xor a
    ldh [hFFDD], a
    ld a, $40
    ldh [hFFEC], a
    ld a, $24
    ldh [hFFE9], a
    ret
.assert $66E9
.endbody

; State 20: after the pause, 2 pixels left a pass.
.body $66E9, $6705
.entry func_02_66e9
    ldh a, [hFFEC]
    and a
    jr z, .run
    dec a
    ldh [hFFEC], a
    ret
.run:
    ld b, $02
    call func_02_7264
    ldh a, [hFFE9]
    sub b
    ldh [hFFE9], a
    ret nz
    xor a
    ldh [hFFDC], a
    ldh a, [hFFDF]
    inc a
    ldh [hFFDF], a
    ret
.assert $6706
.endbody

; State 21: the arc down by 0x6730 and left by 0x673C.
.body $6706, $672F
.entry func_02_6706
    ld hl, $6730
    call func_02_716b
    ld a, b
    cp $80
    jr z, .end
    call func_02_7276
    ld hl, $673C
    call func_02_716b
    call func_02_7264
    ldh a, [hFFE0]
    inc a
    ldh [hFFE0], a
    ret
.end:
    xor a
    ldh [hFFE0], a
    ldh a, [hFFDF]
    inc a
    ldh [hFFDF], a
    ld a, $54
    ldh [hFFE9], a
    ret
.assert $6730
.endbody
.data $6730, $673B
.data $673C, $6746

; State 22: 2 pixels left a pass.
.body $6747, $6762
.entry func_02_6747
    ld b, $02
    call func_02_7264
    ldh a, [hFFE9]
    sub b
    ldh [hFFE9], a
    ret nz
    ldh a, [hFFDF]
    inc a
    ldh [hFFDF], a
    ld a, $45
    ldh [hFFDB], a
    xor a
    ldh [hFFEA], a
    ld a, $44
    ldh [hFFE2], a
    ret
.assert $6763
.endbody

; State 23: the arc up by 0x64EA and left by 0x64F7.
.body $6763, $678C
.entry func_02_6763
    ld hl, $64EA
    call func_02_716b
    ld a, b
    cp $80
    jr z, .end
    call func_02_7270
    ld hl, $64F7
    call func_02_716b
    call func_02_7264
    ldh a, [hFFE0]
    inc a
    ldh [hFFE0], a
    ret
.end:
    xor a
    ldh [hFFE0], a
    ldh a, [hFFDF]
    inc a
    ldh [hFFDF], a
    ld a, $44
    ldh [hFFE8], a
    ret
.assert $678D
.endbody

; State 24: 1 pixel up a pass.
.body $678D, $67A8
.entry func_02_678d
    ld b, $01
    call func_02_7270
    ldh a, [hFFE8]
    sub b
    ldh [hFFE8], a
    ret nz
    ldh a, [hFFDF]
    inc a
    ldh [hFFDF], a
    ld a, $42
    ldh [hFFDB], a
    xor a
    ldh [hFFEA], a
    ld a, $60
    ldh [hFFDD], a
    ret
.assert $67A9
.endbody

; State 25: the arc up by 0x64F7 and right by 0x64EA.
.body $67A9, $67D2
.entry func_02_67a9
    ld hl, $64F7
    call func_02_716b
    ld a, b
    cp $80
    jr z, .end
    call func_02_7270
    ld hl, $64EA
    call func_02_716b
    call func_02_726a
    ldh a, [hFFE0]
    inc a
    ldh [hFFE0], a
    ret
.end:
    xor a
    ldh [hFFE0], a
    ldh a, [hFFDF]
    inc a
    ldh [hFFDF], a
    ld a, $1C
    ldh [hFFE9], a
    ret
.assert $67D3
.endbody

; State 26: 2 pixels right a pass.
.body $67D3, $67F6
.entry func_02_67d3
    ld b, $02
    call func_02_726a
    ldh a, [hFFE9]
    sub b
    ldh [hFFE9], a
    ret nz
    ldh a, [hFFDF]
    inc a
    ldh [hFFDF], a
    ld a, $45
    ldh [hFFDB], a
    xor a
    ldh [hFFEA], a
    ld a, $40
    ldh [hFFDD], a
    ld a, $45
    ldh [hFFE2], a
    ld a, $60
    ldh [hFFE8], a
    ret
.assert $67F7
.endbody

; State 27: 3 pixels down a pass.
.body $67F7, $6815
.entry func_02_67f7
    ld b, $03
    call func_02_7276
    ldh a, [hFFE8]
    sub b
    ldh [hFFE8], a
    ret nz
    ld a, $1C
    ldh [hFFDF], a
    ld a, $42
    ldh [hFFDB], a
    xor a
    ldh [hFFEA], a
    ld a, $20
    ldh [hFFDD], a
    ld a, $38
    ldh [hFFE9], a
    ret
.assert $6816
.endbody

; State 28: 2 pixels right a pass.
.body $6816, $6839
.entry func_02_6816
    ld b, $02
    call func_02_726a
    ldh a, [hFFE9]
    sub b
    ldh [hFFE9], a
    ret nz
    ldh a, [hFFDF]
    inc a
    ldh [hFFDF], a
    ld a, $45
    ldh [hFFDB], a
    xor a
    ldh [hFFEA], a
    ld a, $44
    ldh [hFFE2], a
    ld a, $20
    ldh [hFFDD], a
    ld a, $60
    ldh [hFFE8], a
    ret
.assert $683A
.endbody

; State 29: the arc up by 0x64EA and right by 0x64F7.
.body $683A, $6863
.entry func_02_683a
    ld hl, $64EA
    call func_02_716b
    ld a, b
    cp $80
    jr z, .end
    call func_02_7270
    ld hl, $64F7
    call func_02_716b
    call func_02_726a
    ldh a, [hFFE0]
    inc a
    ldh [hFFE0], a
    ret
.end:
    xor a
    ldh [hFFE0], a
    ldh a, [hFFDF]
    inc a
    ldh [hFFDF], a
    ld a, $3C
    ldh [hFFE8], a
    ret
.assert $6864
.endbody

; State 30: 1 pixel up a pass.
; Its end moves 4 to the left and stops there.
.body $6864, $688B
.entry func_02_6864
    ld b, $01
    call func_02_7270
    ldh a, [hFFE8]
    sub b
    ldh [hFFE8], a
    ret nz
    ld a, $1F
    ldh [hFFDF], a
    ld a, $42
    ldh [hFFDB], a
    xor a
    ldh [hFFEA], a
    ld a, $20
    ldh [hFFDD], a
    ld a, $24
    ldh [hFFE9], a
    ld b, $04
    call func_02_7264
    ld a, $80
    ldh [hFFDC], a
    ret
.assert $688C
.endbody

; State 31: 2 pixels right a pass.
.body $688C, $68AA
.entry func_02_688c
    ld b, $02
    call func_02_726a
    ldh a, [hFFE9]
    sub b
    ldh [hFFE9], a
    ret nz
    ld a, $03
    ldh [hFFDF], a
    xor a
    ldh [hFFDD], a
    ld a, $45
    ldh [hFFE2], a
    ld a, $24
    ldh [hFFE9], a
    ld a, $40
    ldh [hFFEC], a
    ret
.assert $68AB
.endbody
