; The crane screen of bank 0x18: its frame (shared with bank 0x38), the prize display and the
; prize slots, which call this bank's own award tails.

.include "../include/hardware.inc"
.include "../include/hram.inc"
.include "../include/sram.inc"
.include "../include/wram.inc"
.bank $18

.org $4539
; Crane state 0: the figure walks in on odd frames to X 0x20.
.entry func_18_4539
.org $4582
; Crane state 1: the trolley swings until A is newly pressed.
.entry func_18_4582
.org $45A0
; Crane state 2: the claw goes down a pixel every 4th frame, 0x18 times.
.entry func_18_45a0
.org $45CA
; Crane state 3: the claw closes (pattern up to 0x23), catching a prize in reach.
.entry func_18_45ca
.org $45EE
; Crane state 4: the claw goes up 0x20 pixels, with the miss test and the catch jingle.
.entry func_18_45ee
.org $461C
; Crane miss test: nothing caught, state 9 and sound 0x11.
.entry func_18_461c
.org $462D
; Crane catch jingle: with a prize caught, song 0x16.
.entry func_18_462d
.org $4639
; Crane state 5: trolley and claw carried to the chute on even frames.
.entry func_18_4639
.org $465B
; Crane state 6: the claw opens (pattern down to 0x21).
.entry func_18_465b
.org $467F
; Crane state 7: a wait of 0x19 counted every 4th frame, then state 9.
.entry func_18_467f
.org $469C
; Crane state 8: the prize display every 4th frame.
.entry func_18_469c
.org $4764
; Crane state 9: the figure walks out on odd frames; 0x0A at X 0xE8 ends the screen.
.entry func_18_4764
.org $4772
; The crane's walk-out step: the figure a pixel right with its walking frames.
.entry func_18_4772
.org $47C2
; The crane frame tail's end: back to bank 0x0F through 0x3E07.
.entry func_18_47c2
.org $47C5
; The crane's cable segments placed by the claw's depth.
.entry func_18_47c5
.org $4800
; The crane's trolley swing.
.entry func_18_4800
.org $47AA
; The crane's frame tail: cable, prize slots, sprite records, the figure, back to bank 0x0F.
.entry func_18_47aa
.org $4512
; One frame of the crane machine: the state's handler by sA7A6 through the table at 18:4521.
.entry func_18_4512
.include "crane.inc"

; The won prize on show every 4th frame: a form prize alternates the new look, a neutral pose and
; the old look; an item rises above the figure. When the count runs out the form is the player's,
; the state becomes 9 and the save record is stored.
.body $46AA, $4763
.entry func_18_46aa
    ld a, [sA7A8]
    cp $03
.assert $46AF
    jr nc, .item
    ld a, [sA69A]
    and $0C
.assert $46B6
    jr nz, .phase_4
    ld a, [sA7AC]
    ld e, a
    jr .pose
.assert $46BE
.phase_4:
    cp $04
    jr nz, .phase_8
    ld e, $00
    jr .pose
.assert $46C6
.phase_8:
    cp $08
    jr nz, .phase_c
    ld a, [sA7AB]
    ld e, a
    or a
.assert $46CF
    jr nz, .pose
    ld a, [sA7AC]
    ld e, a
    jr .pose
.assert $46D7
.phase_c:
    ld e, $00
    jr .pose
.assert $46DB
.item_pose:
    ld a, [sA7AC]
    ld e, a
.assert $46DF
.pose:
    ld d, $00
.assert $46E1
    call func_18_729f
.assert $46E4
    add hl, de
    ld a, [hl]
    ld [hFFC6], a           ; three-byte forms for the HRAM variables throughout
.assert $46E9
    ld a, [sA7A7]
    dec a
    ld [sA7A7], a
    or a
.assert $46F1
    ret nz
    ld a, [sA7AC]
    ld [sA216], a
    ld d, $00
    ld e, a
.assert $46FB
    ld hl, $4C4D            ; the standing figure of the form
    add hl, de
    ld a, [hl]
    ld [hFFC6], a
    ld a, $09
    ld [sA7A6], a
    ld a, $14
    ld [sA7A7], a
.assert $470D
    call func_2934
.assert $4710
    ret
.assert $4711
.item:
    ld c, $1E
    ld a, [sA7A8]
    cp $03
.assert $4718
    jr nz, .item_screen
    ld c, $1D
.item_screen:
    ld a, [sA68B]
    cp $0E
.assert $4721
    jr z, .ladder_item
.assert $4723
    ld a, c                 ; the crane's item: record 12
    ld [sA6DB], a
    ld a, [sA6DA]
    cp $60
.assert $472C
    jr c, .crane_hide
.assert $472E
    dec a
    ld [sA6DA], a
    jp .item_pose
.assert $4735
.crane_hide:
    ld a, $FF
    ld [sA6DB], a
    jp .item_pose
.assert $473D
.ladder_item:
    ld a, c                 ; the ladder's item: record 15, 4 pixels left of the figure
    ld [sA6E4], a
    ld a, [sA6E3]
    cp $62
.assert $4746
    jr c, .ladder_hide
.assert $4748
    dec a
    ld [sA6E3], a
    ld a, [hFFC5]
    sub $04
    ld [sA6E2], a
    jp .item_pose
.assert $4757
.ladder_hide:
    ld a, $FF
    ld [sA6E4], a
    ld a, $B0
    ld [sA6E2], a
.assert $4761
    jp .item_pose
.endbody

; One of the five prize slots per call (sA7E9), in turn: a waiting prize takes its kind from the
; prize sequence and starts when its delay runs out, a moving one goes left on even frames and
; can be caught while the claw closes, a held one follows the claw, a released one falls and is
; delivered at Y 0x68. The positions of all five are copied to their sprite records.
.body $483C, $4896
.also $48BB, $4916
.also $4965, $4A19
.entry func_18_483c
    ld a, [sA7E9]
    cp $05
    jr c, .slot
    xor a
    ld [sA7E9], a
.assert $4847
.slot:
    ld d, $00
    ld e, a
    ld hl, sA7D0
    add hl, de
    ld a, [hl]
    or a
    jp z, .moving
.assert $4853
    cp $01
    jp z, .held
    cp $02
    jp z, .falling
    cp $03
    jp z, .waiting
    jp .copy_out
.assert $4865
.moving:
    ld a, [sA69A]
    and $01
    jp nz, .copy_out
.assert $486D
    ld hl, sA7D5
    add hl, de
    ld a, [hl]
    dec a
    ld [hl], a
    cp $32
    jr nc, .catch
.assert $4878
    ld a, $8E               ; gone at the left end: waits again
    ld [hl], a
    ld a, $03
    ld hl, sA7D0
    add hl, de
    ld [hl], a
    ld a, $1C
    ld hl, sA7DF
    add hl, de
    ld [hl], a
    jp .waiting
.assert $488C
.catch:
    ld a, [sA7A6]
    cp $03
.assert $4891
    call z, func_18_4897
.assert $4894
    jp .copy_out
.org $48BB
.held:
    ld a, [sA6BB]
    sub $04
    ld hl, sA7D5
    add hl, de
    ld [hl], a
    ld a, [sA6BC]
    add a, $08
    ld hl, sA7DA
    add hl, de
    ld [hl], a
.assert $48CF
    ld a, [sA7A6]
    cp $07
    jp nz, .copy_out
    ld a, $02
    ld hl, sA7D0
    add hl, de
    ld [hl], a
    jp .copy_out
.assert $48E1
.falling:
    ld hl, sA7DA
    add hl, de
    ld a, [hl]
    inc a
    ld [hl], a
    cp $68
    jp c, .copy_out
.assert $48ED
    ld a, $03               ; delivered: parked for good
    ld hl, sA7D0
    add hl, de
    ld [hl], a
    ld a, $FF
    ld hl, sA7DF
    add hl, de
    ld [hl], a
    ld a, $08
    ld [sA7A6], a
    ld a, $14
    ld [sA7A7], a
.assert $4905
    ld hl, sA6CC
    add hl, de
    add hl, de
    add hl, de
    ld a, [hl]
    sub $18                 ; the kind as shown
    ld [sA7A8], a
.assert $4911
    call func_18_7248
.assert $4914
    jp .copy_out
.org $4965
.waiting:
    ld a, $8E
    ld hl, sA7D5
    add hl, de
    ld [hl], a
    ld a, $60
    ld hl, sA7DA
    add hl, de
    ld [hl], a
.assert $4973
    ld a, [sA7AE]
    ld l, a
    ld a, [sA7AF]
    ld h, a
    ld a, [hl]
    cp $06
    jr c, .kind
.assert $4980
    ld a, [sA7B5]           ; the end: the sequence again from its start
    ld [sA7AE], a
    ld l, a
    ld a, [sA7B6]
    ld [sA7AF], a
    ld h, a
    ld a, [hl]
.assert $498F
.kind:
    ld hl, sA7E4
    add hl, de
    ld [hl], a
    ld a, $FF
    ld hl, sA6CC
    add hl, de
    add hl, de
    add hl, de
    ld [hl], a
.assert $499D
    ld a, [sA69A]
    and $01
    jp nz, .copy_out
.assert $49A5
    ld hl, sA7DF
    add hl, de
    ld a, [hl]
    cp $FF
    jp z, .copy_out
    or a
    jr z, .start
    dec a
    ld [hl], a
    jp .copy_out
.assert $49B7
.start:
    ld hl, sA7E4
    add hl, de
    ld a, [hl]
    cp $05                  ; a gap stays hidden
    jr z, .started
    add a, $18
    ld hl, sA6CC
    add hl, de
    add hl, de
    add hl, de
    ld [hl], a
.assert $49C9
.started:
    ld a, $00
    ld hl, sA7D0
    add hl, de
    ld [hl], a
    ld a, [sA7AE]
    ld l, a
    ld a, [sA7AF]
    ld h, a
    inc hl
    ld a, l
    ld [sA7AE], a
    ld a, h
    ld [sA7AF], a
    jp .copy_out
.assert $49E4
.copy_out:
    ld hl, sA7D5
    ld a, [hl+]
    ld [sA6CA], a
    ld a, [hl+]
    ld [sA6CD], a
    ld a, [hl+]
    ld [sA6D0], a
    ld a, [hl+]
    ld [sA6D3], a
    ld a, [hl]
    ld [sA6D6], a
    ld hl, sA7DA
    ld a, [hl+]
    ld [sA6CB], a
    ld a, [hl+]
    ld [sA6CE], a
    ld a, [hl+]
    ld [sA6D1], a
    ld a, [hl+]
    ld [sA6D4], a
    ld a, [hl]
    ld [sA6D7], a
.assert $4A12
    ld a, [sA7E9]
    inc a
    ld [sA7E9], a
.assert $4A19
    ret
.endbody

; The three prize sequences.
.data $4A1A, $4A80
