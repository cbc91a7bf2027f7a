; The swooping boss (the 0x53A7 kind), fight states 3-7: it drops into the arena on the ramp up,
; then sweeps out to one side along the swoop table while climbing, hovers, sweeps back along
; the same table read backwards while sinking, turns round and does the same to the other side.
; Once its hit points are below 3 the return sweeps start further in and sink all the way.

.include "../include/hardware.inc"
.include "../include/hram.inc"
.include "../include/sram.inc"
.include "../include/wram.inc"
.bank $02

; State 3: the drop into the arena, then the first sweep out to the right from entry 1.
.body $5463, $547A
.entry func_02_5463
    call func_02_7183
    call func_02_7276
    ldh a, [hFFE0]
    cp c
    ret nz
    ld a, $01
    ldh [hFFE0], a
    ld a, $04
    ldh [hFFDF], a
    ld a, $02
    ld [sA478], a
    ret
.assert $547B
.endbody

; State 4: out to the right, climbing a pixel in every step from entry 0x0C on; after entry
; 0x68 the hover of state 5. A boss low on hit points starts its way back further in.
.body $547B, $54B5
.entry func_02_547b
    call func_02_72fd
    ldh a, [hFFE0]
    cp $0C
    jr c, .sweep
    ld b, $01
    call func_02_7270
.sweep:
    ld hl, $5595
    call func_02_716b
    call func_02_726a
    ldh a, [hFFE0]
    inc a
    ldh [hFFE0], a
    cp $69
    ret nz
    ld a, $68
    ldh [hFFE0], a
    ld a, $05
    ldh [hFFDF], a
    ld a, $50
    ldh [hFFEC], a
    ld a, [sAFC5]
    cp $03
    ret nc
    ld a, $01
    ld [sAFC6], a
    ld a, $5C
    ldh [hFFE0], a
    ret
.assert $54B6
.endbody

; State 5: hover for the timer's runs, then back to the left along the table read backwards,
; sinking; at entry 0 the turn and the sweep out to the left.
.body $54B6, $5507
.entry func_02_54b6
    ldh a, [hFFEC]
    and a
    jr z, .sweep
    call func_02_72fd
    ldh a, [hFFEC]
    dec a
    ldh [hFFEC], a
    ret nz
    ld a, $05
    ldh [hFFDB], a
    ld a, $08
    ld [sA470], a
.sweep:
    call func_02_7309
    ld a, [sAFC6]
    and a
    jr nz, .sink
    ldh a, [hFFE0]
    cp $0C
    jr c, .across
.sink:
    ld b, $01
    call func_02_7276
.across:
    ld hl, $5595
    call func_02_716b
    call func_02_7264
    ldh a, [hFFE0]
    dec a
    ldh [hFFE0], a
    ret nz
    ld a, $01
    ldh [hFFE0], a
    ld a, $06
    ldh [hFFDF], a
    ld a, $02
    ldh [hFFDB], a
    ldh a, [hFFDD]
    xor $20
    ldh [hFFDD], a
    ld a, $02
    ld [sA478], a
    ret
.assert $5508
.endbody

; State 6: out to the left, as state 4.
.body $5508, $5542
.entry func_02_5508
    call func_02_72fd
    ldh a, [hFFE0]
    cp $0C
    jr c, .sweep
    ld b, $01
    call func_02_7270
.sweep:
    ld hl, $5595
    call func_02_716b
    call func_02_7264
    ldh a, [hFFE0]
    inc a
    ldh [hFFE0], a
    cp $69
    ret nz
    ld a, $68
    ldh [hFFE0], a
    ld a, $07
    ldh [hFFDF], a
    ld a, $50
    ldh [hFFEC], a
    ld a, [sAFC5]
    cp $03
    ret nc
    ld a, $01
    ld [sAFC6], a
    ld a, $5C
    ldh [hFFE0], a
    ret
.assert $5543
.endbody

; State 7: hover, then back to the right, as state 5; then the sweep out to the right again.
.body $5543, $5594
.entry func_02_5543
    ldh a, [hFFEC]
    and a
    jr z, .sweep
    call func_02_72fd
    ldh a, [hFFEC]
    dec a
    ldh [hFFEC], a
    ret nz
    ld a, $05
    ldh [hFFDB], a
    ld a, $08
    ld [sA470], a
.sweep:
    call func_02_7309
    ld a, [sAFC6]
    and a
    jr nz, .sink
    ldh a, [hFFE0]
    cp $0C
    jr c, .across
.sink:
    ld b, $01
    call func_02_7276
.across:
    ld hl, $5595
    call func_02_716b
    call func_02_726a
    ldh a, [hFFE0]
    dec a
    ldh [hFFE0], a
    ret nz
    ld a, $01
    ldh [hFFE0], a
    ld a, $04
    ldh [hFFDF], a
    ld a, $02
    ldh [hFFDB], a
    ldh a, [hFFDD]
    xor $20
    ldh [hFFDD], a
    ld a, $02
    ld [sA478], a
    ret
.assert $5595
.endbody

; The swoop table: the horizontal step of each sweep step, 105 bytes (entry 0 is not read).
.data $5595, $55FD
; Bytes between the table and the next handler that no path reaches.
.unreached $55FE, $5605
