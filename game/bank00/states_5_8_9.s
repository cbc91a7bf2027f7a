; Game states 5 (game-over screen), 8 (paused game) and 9 (after a lost life), bank 0. Each is
; entered through the state dispatch with the main loop's return address on the stack.

.include "../include/hardware.inc"
.include "../include/hram.inc"
.include "../include/sram.inc"
.include "../include/wram.inc"
.bank 0
; State 8: the paused game runs in bank 0x31 every frame.
.body $2756, $2764
.entry func_2756
    ld a, $31
    ld hl, $4000
    call func_191a
.assert $275E
    ld a, [sA24E]           ; the bank the game regards as selected comes back
.assert $2761
    call func_2b0c
    ret
.endbody
.unreached $2765, $27AE

; State 5: the game-over screen from bank 0x0C, coloured by bank 0x27, which hands over to
; 0x27E5.
.body $27AF, $27E1
.entry func_27af
    call func_0348
    xor a
    ldh [hFF8D], a
.assert $27B5
    call func_2d41              ; sprite buffer cleared
.assert $27B8
    ld a, $0C
    ld [sA24E], a
    ld [MBC_BANK], a
    ld bc, $1800
    ld hl, $4C92
    ld de, $8000
    call func_0336
    ld de, $9800            ; 24 rows of the background map
    ld hl, $6492
.map_loop:
    ld a, [hl+]
    ld [de], a
    inc de
    ld a, d
    cp $9B
    jr nz, .map_loop
    ld a, $27
    ld hl, $4505
    jp func_191a
.endbody

; State 9: wait out the timer after a lost life, then take the life (state 0x14), end the game
; (state 5) or, in a demonstration, restart with the next one.
.body $311A, $315B
.entry func_311a
    ld a, [sA266]           ; the low byte of the timer alone decides
    and a
    jr z, .decide
.wait_line:
    ldh a, [rLY]
    cp $50
    jr nc, .wait_line
    ret
.decide:
.assert $3127
    xor a
    ld [sA299], a
    ld [sA2DC], a
    ld a, $14
    ldh [hFF9B], a
.assert $3132
    call func_2d41
    ld a, [sA2CE]
    and a
    jr nz, .demonstration
    call func_0802          ; A = lives (BCD)
    sub $01
    daa
    ld [sA22C], a
    jp c, .game_over
.assert $3147
    call func_2934
    ret
.game_over:
    ld a, $05               ; no life left
    ldh [hFF9B], a
    ret
.demonstration:
    ld a, [sA0F0]
    inc a
    and $03
    ld [sA0F0], a
    jp func_01e5
.assert $315C
.endbody
