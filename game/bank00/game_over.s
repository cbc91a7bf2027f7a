; The game-over screen (bank 0): its end after the colour set-up of bank 0x27, and game state
; 7, which shows the screen until Start after the countdown.

.include "../include/hardware.inc"
.include "../include/hram.inc"
.include "../include/sram.inc"
.include "../include/wram.inc"
.bank 0

; Reached by the far jump of 27:4505 with bank 0x0C selected; its RET ends game state 5. Five
; lives again; bit 7 of six progress bytes is taken away (one sprite each on the screen, see
; sA2B5) and their number off the BCD counter sA2C5; the save record is written at once.
.body $27E5, $2873
.entry func_27e5
    ld a, $E4
    ld [sA27E], a
    ld a, $C3                   ; LCD on, window off, background map 0x9800
    ld [sA207], a
    ldh [rLCDC], a
    ld a, $05
    ld [sA22C], a
    ld a, $00                   ; LD A,0 here and below (not XOR A) lands the save call on 0x2862
    ld [sA262], a
    ld [sA263], a
    ld [sA28D], a
    ld b, $00                   ; the six flags packed, sA84D in bit 5 down to sA856 in bit 0
    ld a, [sA84D]
    rla
    rl b
    ld a, [sA851]
    rla
    rl b
    ld a, [sA865]
    rla
    rl b
    ld a, [sA85F]
    rla
    rl b
    ld a, [sA859]
    rla
    rl b
    ld a, [sA856]
    rla
    rl b
    ld a, b
    ld [sA2B5], a
    ld c, $00                   ; how many: six right shifts
    ld a, b
    rrca
    jr nc, .bit_1
    inc c
.bit_1:
    rrca
    jr nc, .bit_2
    inc c
.bit_2:
    rrca
    jr nc, .bit_3
    inc c
.bit_3:
    rrca
    jr nc, .bit_4
    inc c
.bit_4:
    rrca
    jr nc, .bit_5
    inc c
.bit_5:
    rrca
    jr nc, .counted
    inc c
.counted:
    ld a, [sA2C5]
    sub c
    daa
    ld [sA2C5], a
    ld a, $00
    ld [sA84D], a
    ld [sA851], a
    ld [sA865], a
    ld [sA85F], a
    ld [sA859], a
    ld [sA856], a
.assert $2862
    call func_2934
    ld a, $FF
    ld [sA266], a
    ld a, $07                   ; the game-over music
    ld [sA468], a
    ld a, $07
    ldh [hFF9B], a
    ret
.assert $2874
.endbody

.data $2874, $287D

; Game state 7: the flag sprites (bank 0x0C), the game-over sprite, the sprite clean-up; Start
; alone after the countdown goes back to the title. Returns with bank 1 selected.
.body $287E, $28A6
.entry func_287e
    ld a, $0C
.assert $2880
; The game-over frame, bank in A: markers, sprite, clean-up; after the countdown Start ends it.
.entry func_2880
    ld [sA24E], a
    ld [MBC_BANK], a
    call func_0c_4884
.assert $2889
    call func_28a7
.assert $288C
    call func_2cff
    ld a, [sA267]
    ld b, a
    ld a, [sA266]
    or b
    ret nz
    ldh a, [hFF81]
    cp $08
    ret nz
    ld a, $00                   ; LD A,0 (not XOR A) lands func_28a7 on 0x28A7
    ldh [hFF9B], a
    ld a, $FF
    ld [sA468], a
    ret
.assert $28A7
.endbody

; The game-over sprite: metasprites 0xE3 and 0xE4 alternating every 16 frames at X 0x44, sliding
; down to Y 0x20 while the countdown is above 0xC0; not drawn before the countdown's high byte
; is 0. Returns with bank 1 selected.
.body $28A7, $28D8
.entry func_28a7
    ld a, [sA267]
    and a
    ret nz
    ldh a, [hFF97]
    and $10
    swap a
    add $E3
    ldh [hFFC6], a
    ld a, $44
    ldh [hFFC5], a
    ld a, $20
    ldh [hFFC4], a
    ld a, [sA266]
    sub $C0
    jr c, .draw
    srl a
    ld b, a
    ld a, $20
    sub b
    ldh [hFFC4], a
.draw:
    ld a, $01
    ld [sA24E], a
    ld [MBC_BANK], a
    call func_01_5297
    ret
.assert $28D9
.endbody
