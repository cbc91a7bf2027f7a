; Platforms that shuttle along a fixed path a pixel per step and carry the player standing on
; them (the player movers of bank 0 act only while the engine reports the player on this
; object). Each starts towards the player's side and first travels half its leg, so that it
; shuttles around its list position: the vertical ones, the horizontal ones, a diagonal swing,
; a diagonal shuttle, and one that goes round a square, turning the way it started.

.include "../include/hardware.inc"
.include "../include/hram.inc"
.include "../include/sram.inc"
.include "../include/wram.inc"
.bank $16

; The vertical path platforms: half legs of 0x2C and 0x14 pixels.
.body $4BBA, $4BDD
.also $4BE6, $4BFF
.entry func_16_4bba
    ldh a, [hFFDF]
    and a
    jr nz, func_16_4bcb.states
    ld a, $20
    ldh [hFFE2], a
    call func_16_7407
    ld a, $2C
    ldh [hFFE8], a
    ret
.assert $4BCB

; A vertical path platform (half travel 0x14): set-up toward the player's side.
.entry func_16_4bcb
    ldh a, [hFFDF]
    and a
    jr nz, .states
    ld a, $20
    ldh [hFFE2], a
    call func_16_7407
    ld a, $14
    ldh [hFFE8], a
    ret
.states:
.assert $4BDC
    dec a
    rst $28

; State 1: the first leg, up.
.org $4BE6
.entry func_16_4be6
    ldh a, [hFFE8]
    ld c, a
    ld b, $01
    call $3D2D
    call $3D10
    ldh a, [hFFE0]
    inc a
    ldh [hFFE0], a
    cp c
    ret nz
    xor a
.assert $4BF9
    ldh [hFFE0], a
    ld a, $04
    ldh [hFFDF], a
    ret
.assert $4C00
.endbody

; State 2: the first leg, down.
.body $4C00, $4C19
.entry func_16_4c00
    ldh a, [hFFE8]
    ld c, a
    ld b, $01
    call $3D3D
    call $3CDF
    ldh a, [hFFE0]
    inc a
    ldh [hFFE0], a
    cp c
    ret nz
    xor a
    ldh [hFFE0], a
    ld a, $03
    ldh [hFFDF], a
    ret
.assert $4C1A
.endbody

; States 3 (up) and 4 (down): the full legs.
.body $4C1A, $4C40
.entry func_16_4c1a
    ld b, $01
    call $3D2D
    call $3D10
.end:
.assert $4C22
    ldh a, [hFFE8]          ; the full legs: twice the first one
    add a
    ld c, a
    ldh a, [hFFE0]
    inc a
    ldh [hFFE0], a
    cp c
    ret nz
    xor a
    ldh [hFFE0], a
    ldh a, [hFFDF]          ; 3 and 4 swap
    xor $07
    ldh [hFFDF], a
    ret
.assert $4C37

; The vertical path platforms' state 4: a pixel down with the player.
.entry func_16_4c37
    ld b, $01
    call $3D3D
    call $3CDF
    jr func_16_4c1a.end
.assert $4C41
.endbody

; The vertical path platforms' state table: 16:4BE6, 16:4C00, 16:4C1A, 16:4C37.
.data $4BDE, $4BE5

; The horizontal path platforms: a half leg of 0x3C pixels, and two of 0x24 (the first of them
; animated, with attribute bit 4).
.body $4C41, $4C7C
.also $4C85, $4C9E
.entry func_16_4c41
    ldh a, [hFFDF]
    and a
    jr nz, func_16_4c6a.states
    ld a, $20
    ldh [hFFE2], a
    call func_16_73c6
    ld a, $3C
    ldh [hFFE8], a
    ret
.assert $4C52

; A horizontal path platform (half travel 0x24), animated, tile-bank bit set.
.entry func_16_4c52
    call func_16_751a
    ldh a, [hFFDF]
    and a
    jr nz, func_16_4c6a.states
    ld a, $20
    ldh [hFFE2], a
    ld a, $10
    ldh [hFFDE], a
    call func_16_73c6
    ld a, $24
    ldh [hFFE8], a
    ret
.assert $4C6A

; A horizontal path platform (half travel 0x24): set-up toward the player's side.
.entry func_16_4c6a
    ldh a, [hFFDF]
    and a
    jr nz, .states
    ld a, $20
    ldh [hFFE2], a
    call func_16_73c6
    ld a, $24
    ldh [hFFE8], a
    ret
.states:
.assert $4C7B
    dec a
    rst $28

; State 1: the first leg, to the -X side.
.org $4C85
.entry func_16_4c85
    ldh a, [hFFE8]
    ld c, a
    ld b, $01
    call $3D22
    call $3CF1
    ldh a, [hFFE0]
    inc a
    ldh [hFFE0], a
    cp c
    ret nz
    xor a
.assert $4C98
    ldh [hFFE0], a
    ld a, $04
    ldh [hFFDF], a
    ret
.assert $4C9F
.endbody

; The horizontal path platforms' state table: 16:4C85, 16:4C9F, 16:4CB9, 16:4CD6.
.data $4C7D, $4C84

; Their state 2, the first leg to the +X side, and the full legs (3 to -X, 4 to +X).
.body $4C9F, $4CDF
.entry func_16_4c9f
    ldh a, [hFFE8]
    ld c, a
    ld b, $01
    call $3D32
    call $3CC0
    ldh a, [hFFE0]
    inc a
    ldh [hFFE0], a
    cp c
    ret nz
    xor a
    ldh [hFFE0], a
    ld a, $03
    ldh [hFFDF], a
    ret
.assert $4CB9

; The horizontal path platforms' state 3: a pixel to -X with the player, then the leg count.
.entry func_16_4cb9
    ld b, $01
    call $3D22
    call $3CF1
.end:
.assert $4CC1
    ldh a, [hFFE8]          ; the full legs: twice the first one
    add a
    ld c, a
    ldh a, [hFFE0]
    inc a
    ldh [hFFE0], a
    cp c
    ret nz
    xor a
    ldh [hFFE0], a
    ldh a, [hFFDF]          ; 3 and 4 swap
    xor $07
    ldh [hFFDF], a
    ret
.assert $4CD6

; The horizontal path platforms' state 4: a pixel to +X with the player.
.entry func_16_4cd6
    ld b, $01
    call $3D32
    call $3CC0
    jr func_16_4cb9.end
.assert $4CE0
.endbody

; The diagonal swing platform: to -X and down, or to +X and up, on even engine frames; a first
; leg of 0x18 steps, then legs of 0x30.
.body $4CE0, $4CFC
.also $4D01, $4D33
.entry func_16_4ce0
    ldh a, [hFFDF]
    and a
    jr nz, .states
    ld a, $20
    ldh [hFFE2], a
    call func_16_73c6
    ld a, $18
    ldh [hFFE8], a
    add a
    ldh [hFFE9], a
    ret
.states:
    ldh a, [hFFF0]
    and $01
    ret nz
    ldh a, [hFFDF]
    dec a
.assert $4CFC
    rst $28

.org $4D01
; The diagonal swing's state 1: a pixel to -X and down, with the player.
.entry func_16_4d01
    ld b, $01
    call $3D22
    call $3CF1
    ld b, $01
    call $3D3D
    call $3CDF
.end:
.assert $4D11
    ldh a, [hFFE8]
    dec a
    ldh [hFFE8], a
    ret nz
.assert $4D17
    ldh a, [hFFE9]
    ldh [hFFE8], a
    ldh a, [hFFDF]
    xor $03
    ldh [hFFDF], a
    ret
.assert $4D22

; The diagonal swing's state 2: a pixel to +X and up, with the player.
.entry func_16_4d22
    ld b, $01
    call $3D32
    call $3CC0
    ld b, $01
    call $3D2D
    call $3D10
    jr func_16_4d01.end
.assert $4D34
.endbody

; The diagonal swing platform's state table: 16:4D01, 16:4D22.
.data $4CFD, $4D00

; The diagonal shuttle platform: to -X and up, or to +X and down, on even engine frames; a
; first leg of 0x18 steps, then legs of 0x30.
.body $4D34, $4D4D
.also $4D56, $4DD0
.entry func_16_4d34
    ldh a, [hFFDF]
    and a
    jr nz, .states
    ld a, $20
    ldh [hFFE2], a
    call func_16_73c6
    ld a, $18
    ldh [hFFE8], a
    ret
.states:
    ldh a, [hFFF0]
    and $01
    ret nz
    ldh a, [hFFDF]
    dec a
.assert $4D4D
    rst $28

.org $4D56
; The diagonal shuttle's state 1, the first leg: to -X and up, with the player.
.entry func_16_4d56
    ldh a, [hFFE8]
    ld c, a
    ld b, $01
    call $3D22
    call $3CF1
    ld b, $01
    call $3D2D
    call $3D10
    ldh a, [hFFE0]
    inc a
    ldh [hFFE0], a
    cp c
    ret nz
    xor a
    ldh [hFFE0], a
    ld a, $04
    ldh [hFFDF], a
    ret
.assert $4D78

; The diagonal shuttle's state 2, the first leg: to +X and down, with the player.
.entry func_16_4d78
    ldh a, [hFFE8]
    ld c, a
    ld b, $01
    call $3D32
    call $3CC0
    ld b, $01
    call $3D3D
    call $3CDF
    ldh a, [hFFE0]
    inc a
    ldh [hFFE0], a
    cp c
    ret nz
    xor a
    ldh [hFFE0], a
    ld a, $03
    ldh [hFFDF], a
    ret
.assert $4D9A

; The diagonal shuttle's state 3: to -X and up, with the player.
.entry func_16_4d9a
    ld b, $01
    call $3D22
    call $3CF1
    ld b, $01
    call $3D2D
    call $3D10
.end:
.assert $4DAA
    ldh a, [hFFE8]          ; the full legs: twice the first one
    add a
    ld c, a
    ldh a, [hFFE0]
    inc a
    ldh [hFFE0], a
    cp c
    ret nz
    xor a
    ldh [hFFE0], a
    ldh a, [hFFDF]          ; 3 and 4 swap
    xor $07
    ldh [hFFDF], a
    ret
.assert $4DBF

; The diagonal shuttle's state 4: to +X and down, with the player.
.entry func_16_4dbf
    ld b, $01
    call $3D32
    call $3CC0
    ld b, $01
    call $3D3D
    call $3CDF
    jr func_16_4d9a.end
.assert $4DD1
.endbody

; The diagonal shuttle platform's state table: 16:4D56, 16:4D78, 16:4D9A, 16:4DBF.
.data $4D4E, $4D55

; The square-path platform: lifted 0x20 pixels at set-up (a player on it stays where he is),
; then 0x28 steps towards the player's side, then round a square of side 0x50: down, right,
; up, left when it started to -X, and down, left, up, right when it started to +X.
.body $4E7E, $4E9A
.also $4EA7, $4F4B
.entry func_16_4e7e
    ldh a, [hFFDF]
    and a
    jr nz, .states
    ld b, $20
    call $3D2D
    call func_16_73c6
    ld a, $20
    ldh [hFFE2], a
    ld a, $28
    ldh [hFFE9], a
    add a
    ldh [hFFE8], a
    ldh [hFFE0], a
    ret
.states:
    dec a
.assert $4E9A
    rst $28

; States 1 and 2: the first leg.
.org $4EA7
.entry func_16_4ea7
    ld b, $01
    call $3D22
    call $3CF1
.end:
.assert $4EAF
    ldh a, [hFFE9]
    dec a
    ldh [hFFE9], a
    ret nz
    ld a, $03
    ldh [hFFDF], a
    ldh a, [hFFE0]
    ldh [hFFE9], a
    ret
.assert $4EBE

; The square path platform's state 2: a pixel to +X with the player.
.entry func_16_4ebe
    ld b, $01
    call $3D32
    call $3CC0
    jr func_16_4ea7.end
.assert $4EC8

; States 3 to 6: down, right, up, left.
.entry func_16_4ec8
    ld b, $01
    call $3D3D
    call $3CDF
    ldh a, [hFFE8]
    dec a
    ldh [hFFE8], a
    ret nz
    ldh a, [hFFE0]
    ldh [hFFE8], a
    ldh a, [hFFDD]          ; the turning sense
    and a
    jr nz, .other
    ld a, $04
    ldh [hFFDF], a
    ret
.other:
    ld a, $06
    ldh [hFFDF], a
    ret
.assert $4EE9

; The square path platform's state 4: a pixel to +X with the player, then the leg count.
.entry func_16_4ee9
    ld b, $01
    call $3D32
    call $3CC0
    ldh a, [hFFE9]
    dec a
    ldh [hFFE9], a
    ret nz
    ldh a, [hFFE0]
.assert $4EF9
    ldh [hFFE9], a
    ldh a, [hFFDD]          ; the turning sense
    and a
    jr nz, .other
    ld a, $05
    ldh [hFFDF], a
    ret
.other:
    ld a, $03
    ldh [hFFDF], a
    ret
.assert $4F0A

; The square path platform's state 5: a pixel up with the player, then the leg count.
.entry func_16_4f0a
    ld b, $01
    call $3D2D
    call $3D10
    ldh a, [hFFE8]
    dec a
    ldh [hFFE8], a
    ret nz
    ldh a, [hFFE0]
    ldh [hFFE8], a
    ldh a, [hFFDD]          ; the turning sense
    and a
    jr nz, .other
    ld a, $06
    ldh [hFFDF], a
    ret
.other:
    ld a, $04
    ldh [hFFDF], a
    ret
.assert $4F2B

; The square path platform's state 6: a pixel to -X with the player, then the leg count.
.entry func_16_4f2b
    ld b, $01
    call $3D22
    call $3CF1
    ldh a, [hFFE9]
    dec a
    ldh [hFFE9], a
    ret nz
    ldh a, [hFFE0]
    ldh [hFFE9], a
    ldh a, [hFFDD]          ; the turning sense
    and a
    jr nz, .other
    ld a, $03
    ldh [hFFDF], a
    ret
.other:
    ld a, $05
    ldh [hFFDF], a
    ret
.assert $4F4C
.endbody

; The square-path platform's state table: 16:4EA7, 16:4EBE, 16:4EC8, 16:4EE9, 16:4F0A, 16:4F2B.
.data $4E9B, $4EA6
